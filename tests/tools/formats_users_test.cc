// The users of the table of the formats: `explain KEYWORD`, the format
// documents' value sections, the drawing and the view. (The fuzz dictionary
// is written from the table by the fuzz runs themselves.)
// Each fails when a keyword or a kind of the table is missing from one of
// them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/features.h"
#include "drawing/view_data.h"
#include "model/formats.h"
#include "support/test_support.h"

namespace scenario::testing {
namespace {

using formats::Entry;

// The value sections of the two documents are the table's; after a change of
// the table, regenerate them as their marker lines say.
TEST(FormatsUsers, TheDocumentsCarryTheTablesValues) {
  const std::pair<formats::File, const char*> docs[] = {
      {formats::File::line, "/docs/formats/line-description.md"},
      {formats::File::service, "/docs/formats/service-description.md"},
  };
  for (const auto& [file, path] : docs) {
    const std::string doc = read_file(std::string(SCENARIO_SOURCE_DIR) + path);
    const size_t start = doc.find(formats::values_marker(file));
    ASSERT_NE(start, std::string::npos) << "no value section marker in " << path;
    EXPECT_EQ(doc.substr(start), formats::values_markdown(file))
        << "regenerate: scenario-tool explain --values " << (file == formats::File::line ? "line" : "service")
        << ", in place of the value section of " << path;
  }
  // The keyword table of each section, ended by a blank line.
  const std::pair<formats::Section, const char*> tables[] = {
      {formats::Section::general, "/docs/formats/line-description.md"},
      {formats::Section::lists, "/docs/formats/line-description.md"},
      {formats::Section::service, "/docs/formats/service-description.md"},
  };
  for (const auto& [section, path] : tables) {
    const std::string doc = read_file(std::string(SCENARIO_SOURCE_DIR) + path);
    const std::string table = formats::keywords_markdown(section);
    const size_t start = doc.find(formats::keywords_marker(section));
    ASSERT_NE(start, std::string::npos) << "no keyword table marker in " << path;
    EXPECT_EQ(doc.substr(start, table.size() + 1), table + "\n")
        << "regenerate with scenario-tool explain --keywords, in place of the table under the marker in " << path;
  }
}

// `explain KEYWORD` prints every value of the row, in order, with its range
// and stored form, for the keyword as an author writes it and as the
// reader's word.
TEST(FormatsUsers, ExplainPrintsEveryValueOfEveryKeyword) {
  for (const Entry& e : formats::entries()) {
    SCOPED_TRACE(std::string(e.keyword));
    const auto r = run_program("scenario-tool", {"explain", std::string(e.keyword)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, formats::explanation(e));
    size_t at = 0;
    for (const formats::Value& v : e.values) {
      const size_t p = r.out.find(". " + std::string(v.name), at);
      ASSERT_NE(p, std::string::npos) << v.name << " missing or out of order";
      EXPECT_NE(r.out.find(formats::range_text(v), p), std::string::npos) << v.name;
      EXPECT_NE(r.out.find(std::string(v.stored), p), std::string::npos) << v.name;
      at = p + 1;
    }
  }
  // One word can name several rows: each of them is printed.
  const auto r = run_program("scenario-tool", {"explain", "progressiva"});
  EXPECT_EQ(r.status, 0);
  for (auto k : {formats::Keyword::progressiva_uno, formats::Keyword::progressiva_due,
                 formats::Keyword::progressiva_tre}) {
    EXPECT_NE(r.out.find(formats::explanation(formats::entry(k))), std::string::npos);
  }
}

// A code keeps its explanation: no code `explain --list` lists is taken for
// a keyword.
TEST(FormatsUsers, NoCodeIsTakenForAKeyword) {
  const auto list = run_program("scenario-tool", {"explain", "--list"});
  ASSERT_EQ(list.status, 0);
  std::istringstream in(list.out);
  std::string line;
  int codes = 0;
  while (std::getline(in, line)) {
    const std::string code = line.substr(0, line.find(' '));
    if (code.empty()) continue;
    ++codes;
    EXPECT_TRUE(formats::find(code).empty()) << code << " would be explained as a keyword";
  }
  EXPECT_GT(codes, 0);
  const auto e16 = run_program("scenario-tool", {"explain", "E16"});
  EXPECT_EQ(e16.status, 0);
  EXPECT_EQ(e16.out.rfind("E16", 0), 0u) << e16.out;
}

// Every object code is drawn as a kind of the drawing, and every kind of the
// drawing is in the view's page with its layer, colour and caption.
TEST(FormatsUsers, EveryKindIsInTheDrawingAndTheView) {
  std::set<std::string> names;
  for (const drawing::kind_info& k : drawing::kinds) {
    names.insert(k.name);
    EXPECT_EQ(drawing::kind_name(k.kind), std::string(k.name));
    EXPECT_EQ(drawing::kind_caption(k.kind), std::string(k.caption));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(drawing::kind_count));
  for (const formats::ObjectKind& o : formats::object_kinds()) {
    if (!o.picture.empty()) {
      EXPECT_EQ(names.count(std::string(o.picture)), 1u) << o.picture;
    }
  }
  const std::string page = drawing::view_page_html("{}", "t");
  EXPECT_EQ(page.find("/*@KINDS@*/"), std::string::npos);
  for (const drawing::kind_info& k : drawing::kinds) {
    const std::string row = std::string("['") + k.name + "', '" + k.layer + "', '" + k.colour + "', '" + k.caption + "']";
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace scenario::testing
