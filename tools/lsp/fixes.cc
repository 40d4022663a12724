#include "lsp/fixes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lsp/text.h"

namespace scenario::lsp {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<long long> whole_number(std::string_view s) {
  s = trimmed(s);
  if (s.empty() || s.size() > 12) return std::nullopt;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (!is_digit(s[k])) return std::nullopt;
  }
  return std::strtoll(std::string(s).c_str(), nullptr, 10);
}

// The place of a field's value in its line: after its leading blanks, up to
// its trailing ones.
LineEdit value_edit(int line, const LineField& f, std::string text) {
  const std::string_view v = trimmed(f.text);
  const std::size_t lead = v.empty() ? f.text.size() : static_cast<std::size_t>(v.data() - f.text.data());
  return LineEdit{line, static_cast<int>(f.start + lead), static_cast<int>(v.size()), std::move(text)};
}

long long nearest_multiple(long long v, long long step) {
  const long long down = v >= 0 ? v / step * step : -((-v + step - 1) / step * step);
  return v - down >= step - (v - down) ? down + step : down;
}

// The text between the last "did you mean '" and "'?" of a message.
std::optional<std::string> suggestion(const std::string& message) {
  constexpr std::string_view open = "did you mean '";
  const std::size_t a = message.rfind(open);
  if (a == std::string::npos) return std::nullopt;
  const std::size_t b = message.find("'?", a + open.size());
  if (b == std::string::npos) return std::nullopt;
  return message.substr(a + open.size(), b - (a + open.size()));
}

// A misspelt keyword written as the suggestion, keeping the digits the
// written one carries (a curve's class, a code count), which the
// suggestion leaves out.
std::string with_digits(std::string suggested, std::string_view written) {
  std::string digits;
  for (char c : written) {
    if (is_digit(c)) digits += c;
  }
  if (digits.empty()) return suggested;
  const std::size_t last_blank = suggested.rfind(' ');
  if (last_blank != std::string::npos) {
    // "ripetizione segnali codici": the count goes before the last word.
    return suggested.substr(0, last_blank + 1) + digits + suggested.substr(last_blank);
  }
  return suggested + digits;
}

}  // namespace

std::optional<Fix> fix_for(const Diagnostic& d, std::string_view file_text) {
  if (d.where.line <= 0) return std::nullopt;
  const std::vector<std::string_view> lines = split_lines(file_text);
  if (static_cast<std::size_t>(d.where.line) > lines.size()) return std::nullopt;
  const std::string_view line = lines[static_cast<std::size_t>(d.where.line - 1)];
  const std::vector<LineField> fields = fields_of(line);
  const int n = d.where.line;
  // The field the diagnostic points at.
  const LineField* at = nullptr;
  if (d.where.column > 0) {
    const auto col = static_cast<std::size_t>(d.where.column - 1);
    for (const LineField& f : fields) {
      if (col >= f.start && col <= f.start + f.text.size()) at = &f;
    }
  }

  if (d.code == "unknown-keyword" && at) {
    const std::optional<std::string> s = suggestion(d.message);
    if (!s) return std::nullopt;
    const std::string text = with_digits(*s, trimmed(at->text));
    return Fix{"Write '" + text + "'", d.where.file, value_edit(n, *at, text)};
  }
  if (d.code == "keyword-case" && at) {
    std::string text(trimmed(at->text));
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return Fix{"Write '" + text + "' in lower case", d.where.file, value_edit(n, *at, text)};
  }
  if (d.code == "tunnel-reversed" && fields.size() >= 3) {
    const std::string start(trimmed(fields[1].text));
    const std::string end(trimmed(fields[2].text));
    if (!whole_number(start) || !whole_number(end)) return std::nullopt;
    // One edit over both values, the comma and blanks between kept.
    const LineEdit a = value_edit(n, fields[1], {});
    const LineEdit b = value_edit(n, fields[2], {});
    std::string middle(line.substr(static_cast<std::size_t>(a.column + a.length),
                                   static_cast<std::size_t>(b.column - a.column - a.length)));
    return Fix{"Write the tunnel from " + end + " m to " + start + " m", d.where.file,
               LineEdit{n, a.column, b.column + b.length - a.column, end + middle + start}};
  }
  if (d.code == "leftover-values" && d.where.column > 1) {
    const auto rest = static_cast<std::size_t>(d.where.column - 1);
    if (rest > line.size()) return std::nullopt;
    // The comma that split the value, blanks after it allowed.
    std::size_t comma = rest;
    while (comma > 0 && (line[comma - 1] == ' ' || line[comma - 1] == '\t')) --comma;
    if (comma == 0 || line[comma - 1] != ',') return std::nullopt;
    --comma;
    if (d.message.find("decimal comma") != std::string::npos) {
      // "72,5": the whole part before the comma, the fraction right after it.
      if (comma + 1 != rest) return std::nullopt;
      std::size_t a = comma;
      while (a > 0 && is_digit(line[a - 1])) --a;
      if (a > 0 && line[a - 1] == '-') --a;
      std::size_t b = rest;
      while (b < line.size() && is_digit(line[b])) ++b;
      const std::optional<long long> whole = whole_number(line.substr(a, comma - a));
      if (!whole || b == rest) return std::nullopt;
      const bool up = line[rest] >= '5';
      const long long v = *whole + (up ? (line[a] == '-' ? -1 : 1) : 0);
      const std::string text = std::to_string(v);
      return Fix{"Write " + std::string(line.substr(a, b - a)) + " as the whole number " + text, d.where.file,
                 LineEdit{n, static_cast<int>(a), static_cast<int>(b - a), text}};
    }
    if (d.message.find("double quotes") != std::string::npos) {
      // The text field before the comma, to the end of the line.
      const std::size_t before = comma == 0 ? std::string_view::npos : line.rfind(',', comma - 1);
      std::size_t a = before == std::string_view::npos ? 0 : before + 1;
      while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
      const std::string_view text = trimmed(line.substr(a));
      if (text.find('"') != std::string_view::npos || a >= comma) return std::nullopt;
      return Fix{"Put the text in double quotes", d.where.file,
                 LineEdit{n, static_cast<int>(a), static_cast<int>(text.size()), "\"" + std::string(text) + "\""}};
    }
    return std::nullopt;
  }
  // A value beyond its field: the nearest one that fits, from the range the
  // message gives ("too large for its field (0 to 255)", "too small ...").
  constexpr std::string_view too_large = " for its field (";
  if (d.fault_number && *d.fault_number == 25 && d.where.column > 0 && !d.source_text.empty()) {
    const std::size_t a = d.message.rfind(too_large);
    const std::optional<long long> v = whole_number(d.source_text);
    const auto col = static_cast<std::size_t>(d.where.column - 1);
    if (a == std::string::npos || !v || line.substr(col, d.source_text.size()) != d.source_text) return std::nullopt;
    char* end = nullptr;
    const char* range = d.message.c_str() + a + too_large.size();
    const long long lo = std::strtoll(range, &end, 10);
    if (std::string_view(end).substr(0, 4) != " to ") return std::nullopt;
    const long long hi = std::strtoll(end + 4, &end, 10);
    if (*end != ')' || lo > hi) return std::nullopt;
    const std::string text = std::to_string(std::clamp(*v, lo, hi));
    return Fix{"Write " + text + ", the nearest value that fits", d.where.file,
               LineEdit{n, static_cast<int>(col), static_cast<int>(d.source_text.size()), text}};
  }
  // A station off its grid: its position to the nearest 50 m, its length
  // to the nearest 100 m.
  if (d.fault_number && (*d.fault_number == 8 || *d.fault_number == 9)) {
    const std::size_t index = *d.fault_number == 8 ? 1 : 3;
    const long long step = *d.fault_number == 8 ? 50 : 100;
    if (fields.size() <= index) return std::nullopt;
    const std::optional<long long> v = whole_number(fields[index].text);
    if (!v) return std::nullopt;
    long long fixed = nearest_multiple(*v, step);
    if (*d.fault_number == 9 && fixed <= 0) fixed = step;
    const std::string text = std::to_string(fixed);
    return Fix{std::string(*d.fault_number == 8 ? "Move the station to " : "Make the station ") + text + " m" +
                   (*d.fault_number == 9 ? " long" : ""),
               d.where.file, value_edit(n, fields[index], text)};
  }
  return std::nullopt;
}

int apply_edits(std::string& text, const std::vector<LineEdit>& edits) {
  // Byte offsets of the edits, then applied from the last to the first.
  std::vector<std::size_t> line_starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      line_starts.push_back(i + 1);
    }
  }
  struct Placed {
    std::size_t from, to;
    const LineEdit* edit;
  };
  std::vector<Placed> placed;
  for (const LineEdit& e : edits) {
    if (e.line < 1 || static_cast<std::size_t>(e.line) > line_starts.size() || e.column < 0 || e.length < 0) continue;
    const std::size_t from = line_starts[static_cast<std::size_t>(e.line - 1)] + static_cast<std::size_t>(e.column);
    const std::size_t to = from + static_cast<std::size_t>(e.length);
    if (to > text.size()) continue;
    const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
      return from < p.to && p.from < to;
    });
    if (!overlaps) placed.push_back({from, to, &e});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.from > b.from; });
  for (const Placed& p : placed) text.replace(p.from, p.to - p.from, p.edit->text);
  return static_cast<int>(placed.size());
}

}  // namespace scenario::lsp
