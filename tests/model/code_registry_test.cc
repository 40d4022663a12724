// The code registry: every code once, every fault number and warning of the
// compile in it, the families kept together, and the check that the tests
// run on every program's output, which fails a test whose command prints a
// code the registry lacks.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "crew/codes.h"
#include "model/code_registry.h"
#include "model/diagnostics.h"
#include "model/faults.h"
#include "model/model.h"
#include "support/test_support.h"

namespace scenario::testing {
namespace {

TEST(CodeRegistry, EachCodeOnceWithItsTexts) {
  std::set<std::string_view> seen;
  for (const CodeEntry& e : code_registry()) {
    SCOPED_TRACE(std::string(e.code));
    EXPECT_TRUE(seen.insert(e.code).second) << "twice";
    EXPECT_FALSE(e.title.empty() || e.meaning.empty() || e.fix.empty());
    EXPECT_EQ(e.title.find('\n'), std::string_view::npos) << "a title is one line";
    EXPECT_EQ(find_code(e.code), &e);
    EXPECT_EQ(find_code_as_typed(e.code), &e);
    // Only the compile's own codes are shown with rows of a scenario.
    if (e.has_example()) {
      EXPECT_EQ(e.family, CodeFamily::kCompile);
    }
  }
}

// Every number the compile and its guards report has its entry, as an error
// of the compile, and its diagnostic carries the entry's title.
TEST(CodeRegistry, EveryFaultNumber) {
  const std::vector<int32_t> numbers = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,   13,  15,
                                        16, 17, 18, 19, 20, 21, 22, 24, 25, 101, 102, 103, 1250, 1251};
  std::set<std::string> expected;
  for (int32_t n : numbers) {
    const std::string code = codice_errore(n);
    expected.insert(code);
    const CodeEntry* e = find_code(code);
    ASSERT_NE(e, nullptr) << code;
    EXPECT_EQ(e->severity, Severity::kError) << code;
    EXPECT_EQ(e->family, CodeFamily::kCompile) << code;
    EXPECT_EQ(diagnostica_errore(n, std::nullopt, {}).message, e->title) << code;
  }
  std::set<std::string> numbered;
  for (const CodeEntry& e : code_registry()) {
    if (e.family == CodeFamily::kCompile && e.severity == Severity::kError && e.code[0] == 'E') {
      numbered.insert(std::string(e.code));
    }
  }
  EXPECT_EQ(numbered, expected) << "numbers 14 and 23 are not used";
  EXPECT_EQ(testo_errore(14), "unknown fault");
}

TEST(CodeRegistry, TheCompileWarnings) {
  const std::vector<std::string_view> given = {
      kUnknownKeyword,   kLeftoverValues, kValueNotKept,   kBeyondRouteEnd,    kNoSpeedAtStart, kZeroSpeed,
      kListsNeverStart,  kPositionBackwards, kTunnelReversed, kUtf8Text, kOverwrittenObject, kKeywordCase};
  EXPECT_EQ(compile_warning_codes(), given);
  for (std::string_view c : given) EXPECT_TRUE(is_warning_code(c)) << c;
  // The tool's own errors of the compile (no fault number) are errors.
  for (std::string_view c : {kNoGeneralSection, kNoStations}) {
    const CodeEntry* e = find_code(c);
    ASSERT_NE(e, nullptr) << c;
    EXPECT_EQ(e->severity, Severity::kError) << c;
    EXPECT_FALSE(is_warning_code(c)) << c;
  }
  for (std::string_view c : {"card-time", "decompile-mismatch", "E16", "no-such-code"}) {
    EXPECT_FALSE(is_warning_code(c)) << c << " is not a warning of the compile";
  }
}

// crew_codes() hands out one slice of the registry: a family's entries must
// stand together.
TEST(CodeRegistry, FamiliesStandTogether) {
  std::set<CodeFamily> closed;
  std::optional<CodeFamily> current;
  for (const CodeEntry& e : code_registry()) {
    if (current != e.family) {
      EXPECT_EQ(closed.count(e.family), 0u) << e.code << " stands apart from its family";
      if (current) closed.insert(*current);
      current = e.family;
    }
  }
  std::vector<std::string_view> crew;
  for (const CodeEntry& e : code_registry()) {
    if (e.family == CodeFamily::kCrewDocuments) crew.push_back(e.code);
  }
  std::vector<std::string_view> slice;
  for (const crew::CrewCode& c : crew::crew_codes()) slice.push_back(c.code);
  EXPECT_EQ(slice, crew);
  EXPECT_NE(crew::find_crew_code("card-time"), nullptr);
  EXPECT_EQ(crew::find_crew_code("diff-input"), nullptr);
}

// The codes the sources give a diagnostic as written words: warning("...",
// error("...", note("...", d.code = "...". A new code written this way fails
// here even before a test runs the command that prints it.
TEST(CodeRegistry, EveryCodeWrittenInTheSources) {
  const std::regex given(R"re((?:\b(?:warning|error|note)\(\s*|\.code\s*=\s*)"([^"]+)")re");
  std::set<std::string> found;
  for (const char* folder : {"src", "tools"}) {
    const std::filesystem::path root = std::filesystem::path(SCENARIO_SOURCE_DIR) / folder;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = f.path().extension().string();
      if (ext != ".cc" && ext != ".h") continue;
      const std::string text = read_file(f.path().string());
      for (auto m = std::sregex_iterator(text.begin(), text.end(), given); m != std::sregex_iterator(); ++m) {
        const std::string code = (*m)[1].str();
        found.insert(code);
        EXPECT_NE(find_code(code), nullptr) << f.path() << " gives the code '" << code
                                            << "', which has no entry in the code registry";
      }
    }
  }
  // The scan sees the ways the commands write their codes today.
  for (const char* c : {"decompile-mismatch", "diff-input", "stale-files", "no-track-plan", "last-good-route"}) {
    EXPECT_EQ(found.count(c), 1u) << c;
  }
}

TEST(CodeRegistry, PrintedCodesAreFound) {
  const struct {
    const char* text;
    std::vector<std::string> codes;
  } cases[] = {
      {"d/Nord_linea.txt:12:1: error: position beyond the end of the route [E15]\n", {"E15"}},
      {"warning: the route has no stations [no-stations]\r\n", {"no-stations"}},
      {"x.dat: note: the route drawn is the last one [last-good-route]", {"last-good-route"}},
      {"{\"severity\": \"warning\", \"code\": \"diff-compile-fault\", \"file\": \"d\"}", {"diff-compile-fault"}},
      {"[{\"code\":\"stale-files\",\"text\":\"warning: x [stale-files]\"}]", {"stale-files"}},
      // Not codes: a help line, an example row, a section header, an
      // option, a code left empty, a number.
      {"  FILE:LINE:COL: severity: message [code]\n", {}},
      {"    [generale]\n[fine]\n", {}},
      {"usage: scenario-tool check --dir DIR [--json]\n", {}},
      {"error: x [--Werror]\n", {}},
      {"{\"code\": \"\", \"code\": 12}", {}},
      {"With --json, standard output holds:\n  {\"faults\": [{\"code\": \"EN\"}]}\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(printed_codes(c.text), c.codes) << c.text;
}

TEST(CodeRegistry, AnUnregisteredPrintedCodeFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      expect_registered_codes("scenario-tool plot", "Nord.sim: warning: something new [brand-new-code]\n"),
      "'brand-new-code', which has no entry in the code registry");
  EXPECT_NONFATAL_FAILURE(expect_registered_codes("GET /data", "{\"code\":\"another-new\"}"),
                          "'another-new'");
  expect_registered_codes("scenario-tool check", "f:1:1: warning: a [unknown-keyword]\n");  // no failure
}

}  // namespace
}  // namespace scenario::testing
