// The table of the formats against the readers: every keyword of the table
// is read by its reader with exactly the values the table gives it, and every
// range the table says the reader checks is the one it checks.
#include "model/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "compiler/reader_fixture.h"

namespace scenario::testing {
namespace {

using formats::Entry;
using formats::Range;
using formats::Section;
using formats::Value;

// A value the reader takes without a fault in a one-row scenario: positions
// at 2000 m, a part of a stored form small, every other number as large as
// its range lets it be (up to 3000: a tunnel then ends after it starts, a
// stop area stays on the route).
std::string plain(const Value& v) {
  switch (v.range) {
    case Range::route:
    case Range::station: return "2000";
    case Range::text: return "(PROVA)";
    case Range::shared: return "3";
    case Range::fixed: break;
  }
  return std::to_string(std::clamp<int64_t>(3000, v.lo, v.hi));
}

// The row of `e` as an author writes it, value `i` replaced by `value`.
std::string row(const Entry& e, int i = -1, const std::string& value = {}) {
  std::string r(e.keyword);
  for (size_t k = 0; k < e.values.size(); ++k) {
    r += ", " + (static_cast<int>(k) == i ? value : plain(e.values[k]));
  }
  return r;
}

// Reads `r` in the place of its section, in a route of 12 km.
std::unique_ptr<InMemoryRead> read_row(const Entry& e, const std::string& r) {
  const std::string length = "lunghezza percorso, 12000";
  switch (e.section) {
    case Section::general:
      return read_sources(righe({"[generale]", length, r, "[curve]", "[fine]"}), treno());
    case Section::lists: return read_sources(linea(12000, {r}), treno());
    case Section::service: return read_sources(linea(12000), treno({r}));
  }
  return nullptr;
}

// What a read said that shows a row misread: an error, a field taken for an
// unknown keyword (a value too many on the row), values left over.
std::vector<std::string> misreadings(const InMemoryRead& r) {
  std::vector<std::string> out;
  for (const Diagnostic& d : r.s.diagnostiche) {
    if (d.severity == Severity::kError || d.code == kUnknownKeyword || d.code == kLeftoverValues ||
        d.code == kKeywordCase) {
      out.push_back(d.code + ": " + d.message);
    }
  }
  return out;
}

bool has_error(const InMemoryRead& r, const std::string& code) {
  return std::any_of(r.s.diagnostiche.begin(), r.s.diagnostiche.end(), [&](const Diagnostic& d) {
    return d.severity == Severity::kError && d.code == code;
  });
}

// Each keyword of the table, written as the table writes it with as many
// values as the table gives it, is read without a word; with one number
// fewer the reader takes the next line for its last number and fails on it
// (a text last takes any field); with one more the extra value is left over.
TEST(Formats, EveryKeywordIsReadWithExactlyItsValues) {
  for (const Entry& e : formats::entries()) {
    SCOPED_TRACE(std::string(e.keyword));
    const auto whole = read_row(e, row(e));
    EXPECT_EQ(misreadings(*whole), std::vector<std::string>{});
    EXPECT_EQ(numero_errore(whole->s), 0);

    std::string short_row(e.keyword);
    for (size_t k = 0; k + 1 < e.values.size(); ++k) short_row += ", " + plain(e.values[k]);
    if (e.values.back().range != Range::text) {
      const auto cut = read_row(e, short_row);
      EXPECT_TRUE(has_error(*cut, "E25")) << short_row;
    }

    const auto longer = read_row(e, row(e) + ", 7");
    EXPECT_FALSE(misreadings(*longer).empty()) << row(e) << ", 7";
  }
}

// The keyword field is matched by the table's words in the table's case
// mode: upper case is refused where the table says exact case.
TEST(Formats, TheCaseModeIsTheReaders) {
  for (const Entry& e : formats::entries()) {
    SCOPED_TRACE(std::string(e.keyword));
    std::string upper(e.keyword);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string r = row(e);
    r.replace(0, e.keyword.size(), upper);
    const auto read = read_row(e, r);
    if (e.match == formats::Case::any) {
      EXPECT_EQ(misreadings(*read), std::vector<std::string>{});
    } else {
      EXPECT_FALSE(misreadings(*read).empty());
    }
  }
}

// Where the table says the reader checks a value's range, the ends of the
// range are read and one past either end is refused.
TEST(Formats, CheckedRangesAreTheReaders) {
  int checked = 0;
  for (const Entry& e : formats::entries()) {
    for (size_t i = 0; i < e.values.size(); ++i) {
      const Value& v = e.values[i];
      if (!v.checked) continue;
      ++checked;
      SCOPED_TRACE(std::string(e.keyword) + " " + std::string(v.name));
      ASSERT_EQ(v.range, Range::fixed);
      for (int64_t x : {v.lo, v.hi}) {
        const auto r = read_row(e, row(e, static_cast<int>(i), std::to_string(x)));
        EXPECT_EQ(misreadings(*r), std::vector<std::string>{}) << x;
      }
      for (int64_t x : {v.lo - 1, v.hi + 1}) {
        const auto r = read_row(e, row(e, static_cast<int>(i), std::to_string(x)));
        EXPECT_NE(numero_errore(r->s), 0) << x;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// An author's spelling of a row matches that row alone in its file, and the
// "did you mean" spellings name the row they stand for.
TEST(Formats, NoSpellingMatchesAnotherRowOfItsFile) {
  for (const Entry& e : formats::entries()) {
    for (const Entry& other : formats::entries()) {
      if (&e == &other || e.file != other.file) continue;
      EXPECT_FALSE(formats::matches(e.keyword, other))
          << "'" << e.keyword << "' would also read a '" << other.keyword << "' row";
    }
    EXPECT_TRUE(formats::matches(e.keyword, e)) << e.keyword;
    for (std::string_view h : e.hints) {
      if (!h.empty()) {
        EXPECT_TRUE(formats::matches(h, e)) << h;
      }
    }
  }
}

// The object kinds: each code once, with its words for every user.
TEST(Formats, ObjectKindsHaveWordsForEveryUser) {
  std::set<int> codes;
  for (const formats::ObjectKind& k : formats::object_kinds()) {
    SCOPED_TRACE(std::to_string(k.code));
    EXPECT_TRUE(codes.insert(k.code).second);
    EXPECT_FALSE(k.name.empty());
    EXPECT_FALSE(k.words.empty());
    EXPECT_FALSE(k.dump.empty());
    EXPECT_EQ(nome_oggetto(k.code), k.words);
    if (k.code != oggetto::nulla) {
      EXPECT_FALSE(k.picture.empty());
      EXPECT_FALSE(formats::find(k.placed_by).empty()) << k.placed_by;
    }
  }
  EXPECT_EQ(formats::object_kind(7), nullptr);
  EXPECT_STREQ(nome_oggetto(7), "object of unknown code");
}

}  // namespace
}  // namespace scenario::testing
