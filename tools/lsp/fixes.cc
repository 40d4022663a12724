#include "lsp/fixes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compiler/fields.h"
#include "lsp/layout.h"
#include "lsp/text.h"
#include "model/formats.h"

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

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A file without "[generale]": the first line that reads as a misspelling
// of it, among the headers an exported file of that kind has. A line nearer
// to another header ("[curve]") is that header, not this one.
std::optional<Fix> general_header_fix(const Diagnostic& d, const std::vector<std::string_view>& lines, Source kind) {
  constexpr std::string_view general = "[generale]";
  const std::vector<std::string>& headers = exported_headers(kind);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = trimmed(lines[i]);
    if (t.empty() || t.size() > 2 * general.size() ||
        (t.front() != '[' && t.back() != ']')) {
      continue;
    }
    const std::string written = folded(t);
    // Reading starts at a field holding "[generale]", in any case: the file
    // has one after all.
    if (written.find(general) != std::string::npos) return std::nullopt;
    std::string_view nearest;
    std::size_t best = 3;  // as far as a "did you mean" of a keyword goes
    for (const std::string& h : headers) {
      const std::size_t n = distanza_parole(written, h);
      if (n < best && n * 3 <= h.size()) {
        best = n;
        nearest = h;
      }
    }
    if (nearest != general) continue;
    const auto column = static_cast<int>(t.data() - lines[i].data());
    return Fix{"Write '[generale]'", d.where.file,
               LineEdit{static_cast<int>(i + 1), column, static_cast<int>(t.size()), std::string(general)}};
  }
  return std::nullopt;
}

// The header field at the place of `d`, written as "[generale]".
std::optional<Fix> header_at(const Diagnostic& d, const std::vector<std::string_view>& lines) {
  if (static_cast<std::size_t>(d.where.line) > lines.size()) return std::nullopt;
  const std::string_view line = lines[static_cast<std::size_t>(d.where.line - 1)];
  const std::vector<LineField> fields = fields_of(line);
  const auto column = static_cast<std::size_t>(std::max(d.where.column - 1, 0));
  for (const LineField& f : fields) {
    if (column < f.start || column > f.start + f.text.size()) continue;
    const std::string_view t = trimmed(f.text);
    if (t.find('[') == std::string_view::npos || t.find(']') == std::string_view::npos ||
        folded(t).find("[generale]") != std::string::npos) {
      return std::nullopt;
    }
    const auto at = static_cast<int>(t.data() - line.data());
    return Fix{"Write '[generale]'", d.where.file,
               LineEdit{d.where.line, at, static_cast<int>(t.size()), "[generale]"}};
  }
  return std::nullopt;
}

// The number written from `column` of a line: a sign and digits. Its value
// saturates far beyond any field, so that one too long for 64 bits still
// tells on which side of a field's range it lies.
struct WrittenNumber {
  std::size_t length = 0;
  long long value = 0;
};
std::optional<WrittenNumber> number_at(std::string_view line, std::size_t column) {
  std::size_t i = column;
  const bool negative = i < line.size() && line[i] == '-';
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  const std::size_t digits = i;
  long long v = 0;
  constexpr long long kFar = 1000000000000000LL;  // 10^15
  for (; i < line.size() && is_digit(line[i]); ++i) v = std::min(kFar, v * 10 + (line[i] - '0'));
  if (i == digits) return std::nullopt;
  return WrittenNumber{i - column, negative ? -v : v};
}

}  // namespace

std::optional<Fix> fix_for(const Diagnostic& d, std::string_view file_text) {
  return fix_for(d, split_lines(file_text));
}

std::optional<Fix> fix_for(const Diagnostic& d, const std::vector<std::string_view>& lines) {
  // A file that was not read for want of its "[generale]": at the header
  // the compile took for it, or, when it named none, at the one nearest.
  if ((d.fault_number && *d.fault_number == 102) || d.code == kNoGeneralSection) {
    if (d.where.line <= 0) {
      return general_header_fix(d, lines, d.code == kNoGeneralSection ? Source::service : Source::line);
    }
    return header_at(d, lines);
  }
  if (d.where.line <= 0 || static_cast<std::size_t>(d.where.line) > lines.size()) return std::nullopt;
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

  if (d.code == kUnknownKeyword && at) {
    if (d.suggestion.empty()) return std::nullopt;
    const std::string text = with_digits(d.suggestion, trimmed(at->text));
    return Fix{"Write '" + text + "'", d.where.file, value_edit(n, *at, text)};
  }
  if (d.code == kKeywordCase && at) {
    std::string text(trimmed(at->text));
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return Fix{"Write '" + text + "' in lower case", d.where.file, value_edit(n, *at, text)};
  }
  if (d.code == kTunnelReversed && fields.size() >= 3) {
    const std::string start(trimmed(fields[1].text));
    const std::string end(trimmed(fields[2].text));
    const std::optional<long long> from = whole_number(start), to = whole_number(end);
    // A tunnel that ends where it starts has no other way round.
    if (!from || !to || *to >= *from) return std::nullopt;
    // One edit over both values, the comma and blanks between kept.
    const LineEdit a = value_edit(n, fields[1], {});
    const LineEdit b = value_edit(n, fields[2], {});
    std::string middle(line.substr(static_cast<std::size_t>(a.column + a.length),
                                   static_cast<std::size_t>(b.column - a.column - a.length)));
    return Fix{"Write the tunnel from " + end + " m to " + start + " m", d.where.file,
               LineEdit{n, a.column, b.column + b.length - a.column, end + middle + start}};
  }
  // A curve written with a negative length runs back from its start: the
  // same stretch written from its near end, as a reversed tunnel is.
  if (d.fault_number && *d.fault_number == 25 && fields.size() >= 3 &&
      formats::matches(fields[0].text, formats::entry(formats::Keyword::curva))) {
    const std::optional<long long> start = whole_number(fields[1].text);
    const std::optional<long long> length = whole_number(fields[2].text);
    if (start && length && *length < 0 && *start + *length >= 0) {
      const LineEdit a = value_edit(n, fields[1], {});
      const LineEdit b = value_edit(n, fields[2], {});
      const std::string from = std::to_string(*start + *length);
      const std::string metres = std::to_string(-*length);
      std::string middle(line.substr(static_cast<std::size_t>(a.column + a.length),
                                     static_cast<std::size_t>(b.column - a.column - a.length)));
      return Fix{"Write the curve from " + from + " m, " + metres + " m long", d.where.file,
                 LineEdit{n, a.column, b.column + b.length - a.column, from + middle + metres}};
    }
  }
  if (d.code == kLeftoverValues && d.where.column > 1) {
    const auto rest = static_cast<std::size_t>(d.where.column - 1);
    if (rest > line.size()) return std::nullopt;
    // The comma that split the value, blanks after it allowed.
    std::size_t comma = rest;
    while (comma > 0 && (line[comma - 1] == ' ' || line[comma - 1] == '\t')) --comma;
    if (comma == 0 || line[comma - 1] != ',') return std::nullopt;
    --comma;
    // The reading tells the two apart by what follows the comma: a digit
    // is the fraction of a decimal comma, anything else more of a text.
    if (rest < line.size() && is_digit(line[rest])) {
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
    // A text with a comma: the text field before the comma, to the end of
    // the line, in double quotes.
    const std::size_t before = comma == 0 ? std::string_view::npos : line.rfind(',', comma - 1);
    std::size_t a = before == std::string_view::npos ? 0 : before + 1;
    while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
    const std::string_view text = trimmed(line.substr(a));
    if (text.find('"') != std::string_view::npos || a >= comma) return std::nullopt;
    return Fix{"Put the text in double quotes", d.where.file,
               LineEdit{n, static_cast<int>(a), static_cast<int>(text.size()), "\"" + std::string(text) + "\""}};
  }
  // A value beyond its field: the nearest one that fits, in the range the
  // compile gave for the field.
  if (d.field_range && d.where.column > 0) {
    const auto col = static_cast<std::size_t>(d.where.column - 1);
    const std::optional<WrittenNumber> v = number_at(line, col);
    const Diagnostic::ValueRange r = *d.field_range;
    if (!v || r.lo > r.hi || (v->value >= r.lo && v->value <= r.hi)) return std::nullopt;
    const std::string text = std::to_string(std::clamp<long long>(v->value, r.lo, r.hi));
    return Fix{"Write " + text + ", the nearest value that fits", d.where.file,
               LineEdit{n, static_cast<int>(col), static_cast<int>(v->length), text}};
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
    if (std::string_view(text).substr(from, to - from) == e.text) continue;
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
