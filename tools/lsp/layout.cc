#include "lsp/layout.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "lsp/text.h"
#include "model/file_names.h"
#include "platform/file_system.h"
#include "run/run.h"

namespace scenario::lsp {

namespace {

// The kind of a row: its keyword's letters in lower case, digits and
// blanks left out ("curvad4" and "curvad2" are one kind).
std::string kind_of(std::string_view keyword) {
  std::string kind;
  for (char c : keyword) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || c == '_') kind += c;
  }
  return kind;
}

// Reading starts at the field that holds "[generale]", in any case.
bool opens_general(std::string_view line) {
  std::string folded(line);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded.find("[generale]") != std::string::npos;
}

bool is_number(std::string_view v) {
  if (v.empty()) return true;  // an empty number reads as 0
  std::size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
  if (i == v.size()) return false;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
  }
  return true;
}

// One value column of a row kind: numbers follow the comma after the same
// blanks in every row (`number_lead`, when the exported rows agree on it)
// or end at `width` characters after it; texts begin after `text_lead`
// blanks.
struct Column {
  std::size_t width = 0;
  bool has_number = false;
  bool same_lead = true;
  std::size_t number_lead = 0;
  std::size_t text_lead = 1;
  bool has_text = false;
};
using Kinds = std::map<std::string, std::vector<Column>>;

void learn(Kinds& kinds, std::string_view text) {
  bool started = false;
  for (std::string_view line : split_lines(text)) {
    if (!started) {
      started = opens_general(line);
      continue;
    }
    const std::vector<LineField> fields = fields_of(line);
    if (fields.size() < 2) continue;
    std::vector<Column>& columns = kinds[kind_of(fields[0].text)];
    if (columns.size() < fields.size() - 1) columns.resize(fields.size() - 1);
    for (std::size_t i = 1; i < fields.size(); ++i) {
      Column& c = columns[i - 1];
      std::string_view f = fields[i].text;
      while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
      const std::string_view v = trimmed(f);
      if (is_number(v)) {
        c.width = std::max(c.width, f.size());
        // An empty number's blanks all lead.
        const std::size_t lead = v.empty() ? fields[i].text.size() : f.size() - v.size();
        if (c.has_number && lead != c.number_lead) c.same_lead = false;
        c.number_lead = lead;
        c.has_number = true;
      } else {
        const std::size_t lead = f.size() - v.size();
        c.text_lead = c.has_text ? std::min(c.text_lead, lead) : lead;
        c.has_text = true;
      }
    }
  }
}

// The columns of every row kind, as the embedded scenario's rows give them.
const Kinds& exported_kinds() {
  static const Kinds kinds = [] {
    Kinds k;
    learn(k, embedded_source(Source::line));
    learn(k, embedded_source(Source::service));
    return k;
  }();
  return kinds;
}

std::string lay_out_line(std::string_view line) {
  const std::vector<LineField> fields = fields_of(line);
  if (fields.size() < 2) return std::string(line);
  const Kinds& kinds = exported_kinds();
  const auto found = kinds.find(kind_of(fields[0].text));
  std::string out(trimmed(fields[0].text));
  for (std::size_t i = 1; i < fields.size(); ++i) {
    std::string_view f = fields[i].text;
    // A quoted text is kept as written from its opening quote on.
    const std::string_view v = trimmed(f);
    const Column* c = found != kinds.end() && i - 1 < found->second.size() ? &found->second[i - 1] : nullptr;
    out += ',';
    if (is_number(v)) {
      if (c && c->has_number && c->same_lead) {
        out.append(c->number_lead, ' ');
      } else {
        const std::size_t width = c && c->has_number ? c->width : v.size() + 1;
        out.append(width >= v.size() ? width - v.size() : 1, ' ');
      }
      out += v;
    } else {
      out.append(c && c->has_text ? c->text_lead : 1, ' ');
      out += v;
    }
  }
  // Blanks at the end of the line carry nothing.
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

}  // namespace

const std::string& embedded_source(Source s) {
  static const std::array<std::string, 2> texts = [] {
    std::array<std::string, 2> t;
    MemoryFileSystem fs;
    const std::string line = nome_linea_incorporata;
    const std::string train = nome_treno_incorporato;
    const auto& writers = testi_incorporati();
    // The run writes the line description first, the service description
    // second.
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (writers[i].scrivi(fs, "x", line, train)) continue;
      (void)fs.read(join_path("x", writers[i].nome(line, train)), &t[i]);
    }
    return t;
  }();
  return texts[s == Source::line ? 0 : 1];
}

const std::vector<std::string>& exported_headers(Source s) {
  static const std::array<std::vector<std::string>, 2> headers = [] {
    std::array<std::vector<std::string>, 2> h;
    for (Source k : {Source::line, Source::service}) {
      std::vector<std::string>& out = h[k == Source::line ? 0 : 1];
      for (std::string_view l : split_lines(embedded_source(k))) {
        const std::string t(trimmed(l));
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
            std::find(out.begin(), out.end(), t) == out.end()) {
          out.push_back(t);
        }
      }
    }
    return h;
  }();
  return headers[s == Source::line ? 0 : 1];
}

std::string lay_out(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  const std::vector<std::string_view> lines = split_lines(text);
  bool started = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const bool last = i + 1 == lines.size();
    if (last && line.empty()) break;  // the text ended with a line end
    if (started) {
      out += lay_out_line(line);
    } else {
      out += line;
      started = opens_general(line);
    }
    if (!last) out += "\r\n";
  }
  return out;
}

}  // namespace scenario::lsp
