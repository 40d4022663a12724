/*
 * Answers hover and completion requests for line and service description files. Each request
 * splits the text into lines, converts the cursor's line to Windows-1252 bytes, cuts it into comma
 * fields with fields_of, and looks up the row's keyword with entry_of. Hover then finds the
 * written value under the cursor and describes it with the table's name, unit, range and storage.
 * Where a CheckRun is given, it adds what that check computed at the row's position or station
 * row. Completion offers keywords and section headers in the first field, and station names
 * gathered from the file's other station rows in the name field. Editor columns arrive in UTF-16
 * units and are turned into byte indices by index_of_column before any field offset is compared.
 */
#include "lsp/assist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "compiler/kilometre_posts.h"
#include "lsp/layout.h"
#include "model/file_names.h"
#include "model/formats.h"
#include "text/escaping.h"

namespace scenario::lsp {

using nlohmann::json;

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Lower-cases ASCII letters only; other bytes, accented ones included, stay as written.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The index in code points (= the Windows-1252 byte) of a UTF-16 column.
std::size_t index_of_column(std::string_view utf8_line, int character) {
  // Moves one code point at a time while the column reached at index + 1 is at most the requested
  // one. The walk also stops where that column stops growing and at the line's end.
  std::size_t index = 0;
  while (index < utf8_line.size() && utf16_column(utf8_line, index + 1) <= character &&
         utf16_column(utf8_line, index + 1) != utf16_column(utf8_line, index)) {
    ++index;
  }
  return index;
}

// One value as written in a row: its text and place (bytes of the
// Windows-1252 line). Numbers in one comma field apart by blanks are values
// of their own ("orologio, 6  30  30").
struct Written {
  std::string text;
  // start and end are byte offsets into the Windows-1252 line, end exclusive; they are equal for
  // an empty field.
  std::size_t start = 0;
  std::size_t end = 0;
};

// A sign is allowed only in front, and at least one digit must follow: '', '+' and '12a' are not
// whole.
bool is_whole(std::string_view v) {
  if (v.empty()) return false;
  std::size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
  if (i == v.size()) return false;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
  }
  return true;
}

std::vector<Written> values_of_row(std::string_view line, const std::vector<LineField>& fields) {
  std::vector<Written> out;
  // Field 0 is the keyword, so values start at field 1.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const LineField& f = fields[i];
    const std::string_view t = trimmed(f.text);
    // An empty or blank field has its value placed at the field's end, with start equal to end.
    const std::size_t lead = t.empty() ? f.text.size() : static_cast<std::size_t>(t.data() - f.text.data());
    // Blank-separated numbers.
    std::vector<Written> pieces;
    bool all_numbers = !t.empty();
    for (std::size_t k = 0; k < t.size();) {
      while (k < t.size() && (t[k] == ' ' || t[k] == '\t')) ++k;
      std::size_t e = k;
      while (e < t.size() && t[e] != ' ' && t[e] != '\t') ++e;
      if (e > k) {
        const std::string_view piece = t.substr(k, e - k);
        all_numbers = all_numbers && is_whole(piece);
        pieces.push_back({std::string(piece), f.start + lead + k, f.start + lead + e});
      }
      k = e;
    }
    // Only a field made of two or more whole numbers is split: '6  30  30' gives three values,
    // while '12 km' or a lone '6' stays one value covering the trimmed field.
    if (all_numbers && pieces.size() > 1) {
      out.insert(out.end(), pieces.begin(), pieces.end());
    } else {
      out.push_back({std::string(t), f.start + lead, f.start + lead + t.size()});
    }
  }
  (void)line;
  return out;
}

// The entry a keyword field names in a file of `kind`.
const formats::Entry* entry_of(std::string_view keyword, SourceKind kind) {
  for (const formats::Entry* e : formats::find(keyword)) {
    // Takes the first entry for the keyword whose file agrees with the kind (line files take line
    // entries, any other kind the rest) and which formats::matches accepts for the written
    // keyword.
    if ((e->file == formats::File::line) == (kind == SourceKind::line) && formats::matches(keyword, *e)) return e;
  }
  return nullptr;
}

// The storage width is read from the table's stored text, as '(16 bits)' or 'low 16 bits'. Widths
// are tried in the order 8, 16, 32, and 0 means no width is named.
int bits_of(std::string_view stored) {
  for (int b : {8, 16, 32}) {
    if (stored.find("(" + std::to_string(b) + " bits)") != std::string_view::npos ||
        stored.find("low " + std::to_string(b) + " bits") != std::string_view::npos) {
      return b;
    }
  }
  return 0;
}

std::string clock_text(int64_t seconds) {
  char buf[32];
  // Hours are not wrapped at a day, and the sign goes in front: -3725 gives '-01:02:05', and 90000
  // gives '25:00:00'.
  const int64_t s = seconds < 0 ? -seconds : seconds;
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

// What the route holds at position x: the kilometre post, the cell, and the
// speed limit, gradient and adhesion in force there.
std::string at_position(const CheckRun& run, int64_t x, bool object_cell) {
  const stato_compilazione& s = run.state;
  // Nothing is added before the check has sized the route.
  if (!s.dimensionato()) return {};
  const chilometrica posts(s.tabella_sim);
  // The cell is x / 50 passed through near, one higher for values whose stored text counts cells
  // from x / 50 + 1.
  const auto c = static_cast<int64_t>(near(static_cast<double>(x) / 50.0 + (object_cell ? 1 : 0)));
  std::string out = "\n\n**at " + std::to_string(x) + " m**: kilometre post " + testo_post(posts.post(x));
  // A cell outside 0 .. ultima_cella still reports the kilometre post, then says the position lies
  // beyond the cells.
  if (c < 0 || c > s.ultima_cella()) return out + ", beyond the route's cells (0 .. " +
                                           std::to_string(s.ultima_cella()) + ")";
  const cella& k = s.percorso[static_cast<std::size_t>(c)];
  out += ", cell " + std::to_string(c) + " (metres " + std::to_string(c * 50) + " to " +
         std::to_string(c * 50 + 49) + ")";
  // The cell's velocita is shown multiplied by five as km/h, and its pendenza less 100 as the
  // gradient.
  out += "\n\nin force there: speed limit " + std::to_string(k.velocita * 5) + " km/h, gradient " +
         std::to_string(static_cast<int>(k.pendenza) - 100) + ", adhesion " + std::to_string(k.aderenza);
  return out;
}

// The station row of the scenario table that the row on `line` filled.
std::string station_of_row(const CheckRun& run, const std::string& path, int line) {
  const stato_compilazione& s = run.state;
  // Only the station rows, from riga_prima_stazione up to but not including riga_primo_testo, are
  // searched. The first row whose origin is this file and line wins; an empty string means no
  // station row came from that line.
  for (int j = riga_prima_stazione; j < riga_primo_testo; ++j) {
    const SourceLocation& o = s.origine_riga[static_cast<std::size_t>(j)];
    if (o.file != path || o.line != line) continue;
    const record_sim& r = s.tabella_sim[static_cast<std::size_t>(j)];
    return "\n\n**station row " + std::to_string(j) + "**: " + tool::in_utf8(r.testo) + ", time " +
           clock_text(r.orario) + ", stop area " + std::to_string(r.inizio) + " m to " + std::to_string(r.fine) +
           " m";
  }
  return {};
}

std::string value_text(const formats::Value& v, std::string_view written) {
  std::string out = "**" + std::string(v.name) + "**";
  if (!v.unit.empty()) out += " (" + std::string(v.unit) + ")";
  out += ": " + std::string(v.meaning) + "\n\nrange: " + formats::range_text(v) + "\n\nstored: " + std::string(v.stored);
  // Text values end with the stored description; numeric ones go on to the written value.
  if (v.range == formats::Range::text) return out;
  // A value that is not a whole number is named as such, and an empty one counts as zero.
  if (!is_whole(written) && !written.empty()) return out + "\n\n'" + std::string(written) + "' is not a whole number";
  const long long value = written.empty() ? 0 : std::strtoll(std::string(written).c_str(), nullptr, 10);
  out += "\n\nwritten: " + std::to_string(value);
  // Only fixed ranges flag a value outside lo .. hi; other ranges are not checked here.
  if (v.range == formats::Range::fixed && (value < v.lo || value > v.hi)) out += ", outside its range";
  // Shows what the storage width keeps of the value, 8 bits read back unsigned and 16 or 32 bits
  // signed: 300 in 8 bits is 44, and 40000 in 16 bits is -25536.
  switch (bits_of(v.stored)) {
    case 8:
      out += "; kept in 8 bits as " + std::to_string(static_cast<unsigned>(static_cast<uint64_t>(value) & 0xFF));
      break;
    case 16:
      out += "; kept in 16 bits as " + std::to_string(static_cast<int16_t>(static_cast<uint64_t>(value) & 0xFFFF));
      break;
    case 32:
      out += "; kept in 32 bits as " + std::to_string(static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFF));
      break;
    default:
      break;
  }
  return out;
}

// The section headers of the exported scenario's file of `kind`.
const std::vector<std::string>& headers_of(SourceKind kind) {
  // Any kind other than line maps to the service headers; callers have already returned for other
  // files.
  return exported_headers(kind == SourceKind::line ? Source::line : Source::service);
}

}  // namespace

// Decided by the ending of the name alone, case included; any other name gets no hover or
// completion.
SourceKind source_kind(const std::string& path) {
  if (ends_with(path, "_linea.txt")) return SourceKind::line;
  if (ends_with(path, "-.txt")) return SourceKind::service;
  return SourceKind::other;
}

std::optional<HoverText> hover(std::string_view text, SourceKind kind, Position at, const CheckRun* run,
                               const std::string& path) {
  if (kind == SourceKind::other) return std::nullopt;
  const std::vector<std::string_view> lines = split_lines(text);
  // at.line counts from zero; a line outside the text gives no hover.
  if (at.line < 0 || static_cast<std::size_t>(at.line) >= lines.size()) return std::nullopt;
  const std::string_view utf8_line = lines[static_cast<std::size_t>(at.line)];
  // Fields, values and the cursor index are all measured in Windows-1252 bytes, so they can be
  // compared directly.
  const std::string line = to_windows_1252(utf8_line).bytes;
  const std::size_t index = index_of_column(utf8_line, at.character);
  const std::vector<LineField> fields = fields_of(line);
  const formats::Entry* e = entry_of(trimmed(fields[0].text), kind);
  if (!e) return std::nullopt;
  const std::vector<Written> values = values_of_row(line, fields);
  auto range = [&](std::size_t a, std::size_t b) {
    return Range{{at.line, utf16_column(utf8_line, a)}, {at.line, utf16_column(utf8_line, b)}};
  };
  // The position row: its first value when that is a place on the route.
  std::string place;
  // Position facts are added only with a check run, when the entry's first value is a route or
  // station place and the written first value is a whole number.
  if (run && !e->values.empty() && !values.empty() && is_whole(values[0].text) &&
      (e->values[0].range == formats::Range::route || e->values[0].range == formats::Range::station)) {
    const long long x = std::strtoll(values[0].text.c_str(), nullptr, 10);
    place = at_position(*run, x, e->values[0].stored.find("/ 50 + 1") != std::string_view::npos);
  }
  // The check's origins count lines from one, hence at.line + 1.
  if (run && e->id == formats::Keyword::stazione) place += station_of_row(*run, path, at.line + 1);

  // Written values pair with the table's values by position; values written past the table's count
  // are never described.
  for (std::size_t i = 0; i < values.size() && i < e->values.size(); ++i) {
    // Bounds are inclusive, so a cursor just after a value still hovers it; an empty value answers
    // only at its own offset.
    if (index >= values[i].start && index <= values[i].end && !(values[i].start == values[i].end && index != values[i].start)) {
      // The position facts go with the first value only.
      return HoverText{value_text(e->values[i], values[i].text) + (i == 0 ? place : std::string()),
                       range(values[i].start, values[i].end)};
    }
  }
  const std::string_view keyword = trimmed(fields[0].text);
  // The keyword's offset comes from the distance between its view and the line's start, which
  // relies on the fields viewing into line.
  const std::size_t kw_start = static_cast<std::size_t>(keyword.data() - line.data());
  // A cursor past the keyword field and on no value gets no hover.
  if (index > fields[0].start + fields[0].text.size()) return std::nullopt;
  std::string md = "**" + std::string(e->keyword) + "** (" + std::string(formats::section_name(e->section)) +
                   "): " + std::string(e->effect) + "\n\nvalues:";
  for (const formats::Value& v : e->values) {
    md += " " + std::string(v.name);
    if (!v.unit.empty()) md += " (" + std::string(v.unit) + ")";
    md += ",";
  }
  // Drops the comma after the last value name.
  md.pop_back();
  return HoverText{md + place, range(kw_start, kw_start + keyword.size())};
}

json completion(std::string_view text, SourceKind kind, Position at) {
  json items = json::array();
  if (kind == SourceKind::other) return items;
  const std::vector<std::string_view> lines = split_lines(text);
  if (at.line < 0 || static_cast<std::size_t>(at.line) >= lines.size()) return items;
  const std::string_view utf8_line = lines[static_cast<std::size_t>(at.line)];
  const std::string line = to_windows_1252(utf8_line).bytes;
  // Clamped so that before is at most the whole line.
  const std::size_t index = std::min(index_of_column(utf8_line, at.character), line.size());
  const std::string before = line.substr(0, index);

  // No comma before the cursor means it stands in the keyword field.
  if (before.find(',') == std::string::npos) {
    // The keyword field: the entries of the section the line stands in.
    formats::Section section = formats::Section::service;
    // Service files always complete from the service section. A line file completes from the lists
    // unless the section above the cursor is the general one.
    if (kind == SourceKind::line) {
      section = formats::Section::lists;
      bool general = false;
      // Scans the lines above the cursor. '[generale]' in any ASCII case enters the general
      // section, and the first later line holding both brackets and not starting with '-' leaves
      // it and ends the scan, so a '[generale]' after that point is not seen.
      for (std::size_t i = 0; i < static_cast<std::size_t>(at.line); ++i) {
        const std::string t = lower(trimmed(lines[i]));
        if (t.find("[generale]") != std::string::npos) {
          general = true;
        } else if (general && !t.empty() && t.front() != '-' && t.find('[') != std::string::npos &&
                   t.find(']') != std::string::npos) {
          general = false;
          break;
        }
      }
      if (general) section = formats::Section::general;
    }
    for (const formats::Entry& e : formats::entries_of(section)) {
      std::string snippet(e.keyword);
      int n = 0;
      // Each value of the entry becomes a numbered placeholder named as the table names it: an
      // entry with values a and b gives 'keyword, ${1:a}, ${2:b}'.
      for (const formats::Value& v : e.values) snippet += ", ${" + std::to_string(++n) + ":" + std::string(v.name) + "}";
      items.push_back({{"label", std::string(e.keyword)},
                       {"kind", 15},
                       {"detail", std::string(e.effect)},
                       {"insertText", snippet},
                       {"insertTextFormat", 2}});
    }
    for (const std::string& h : headers_of(kind)) {
      items.push_back({{"label", h}, {"kind", 14}, {"detail", "section header"}, {"insertText", h}});
    }
    return items;
  }
  // A station's name.
  const std::vector<LineField> fields = fields_of(line);
  const formats::Entry* e = entry_of(trimmed(fields[0].text), kind);
  if (!e || e->id != formats::Keyword::stazione) return items;
  const std::size_t commas = static_cast<std::size_t>(std::count(before.begin(), before.end(), ','));
  // Names are offered only in the field right after the entry's values, that is, when the cursor
  // follows exactly as many commas as the entry has values.
  if (commas != e->values.size()) return items;
  std::set<std::string> names;
  // Collects that same field from every other line whose row resolves to the same entry. The set
  // removes duplicates and sorts the names, which are converted back to UTF-8.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<int>(i) == at.line) continue;
    const std::string other = to_windows_1252(lines[i]).bytes;
    const std::vector<LineField> f = fields_of(other);
    const formats::Entry* oe = entry_of(trimmed(f[0].text), kind);
    if (oe == e && f.size() > e->values.size()) {
      const std::string name(trimmed(f[e->values.size()].text));
      if (!name.empty()) names.insert(tool::in_utf8(name));
    }
  }
  for (const std::string& n : names) items.push_back({{"label", n}, {"kind", 12}, {"detail", "a station of this file"}});
  return items;
}

}  // namespace scenario::lsp
