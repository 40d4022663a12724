// scenario-tool check: every problem of two sources in one run, nothing
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/json_check.h"

namespace scenario::testing {
namespace {

const std::string kLine = "Val_Prova";
const std::string kTrain = "R 7";
const std::string kLineFile = "Val_Prova_linea.txt";
// Both file names follow from kLine and kTrain: the line file is the line name plus "_linea.txt",
// and the service file is the line name, "_", the train and "-.txt".
const std::string kServiceFile = "Val_Prova_R 7-.txt";

// Every row ends with \r\n, the last one too; an empty list gives an empty string.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string t;
  for (const auto& r : lines) t += r + "\r\n";
  return t;
}

const std::string kStation = "stazione, 1500, 4, 400, 0, 0, 0, 0, 0, 0, 5, 1, 1, 60, 7, 4, 0, NORD";

// Five independent mistakes, two in the line description and three in the
// service description; the compile stops at the second.
const std::string kFaultyLine =
    crlf({"[generale]", "lunghezza percorso, 3000", "[curve]",
          "pendanza, 700, 3",                 // 4: misspelt keyword
          "cartello_indicatore, 1x, (A)",     // 5: not a number
          "pendenza, 0, 0", "[fine]"});
const std::string kFaultyService =
    crlf({"[generale]", "velocita, 0, 30",
          "segnale, 9950, 2,2,3,0,0,2,2,1,0,0",  // 3: beyond the route
          "velocita, 500, 12,5",                 // 4: decimal comma
          "abbattimento, 1000, 60",
          "abbattimento, 1000, 60",              // 6: on the cell of the one before
          kStation, "[fine]"});

class CheckTool : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.file(kLineFile), kFaultyLine);
    write_file(dir.file(kServiceFile), kFaultyService);
  }
  ProcessResult run_tool(const std::string& command, std::vector<std::string> extra = {}) {
    // The command comes first and the fixed folder, line and train options follow; any extra
    // options come after them. run_program also fails the test if the output contains a code the
    // registry lacks.
    std::vector<std::string> args{command, "--dir", dir.path(), "--line", kLine, "--train", kTrain};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program("scenario-tool", args);
  }
  std::vector<std::string> error_lines(const std::string& err) {
    std::vector<std::string> out;
    size_t from = 0;
    // Only complete lines are kept: any text after the last \n is dropped, and a \r stays at the
    // end of its line.
    for (size_t a; (a = err.find('\n', from)) != std::string::npos; from = a + 1) out.push_back(err.substr(from, a - from));
    return out;
  }
  // Each test gets a new folder, removed with everything in it when the fixture is destroyed.
  TempDir dir;
};

TEST_F(CheckTool, ReportsAllFiveMistakesInOrderAndWritesNothing) {
  const auto r = run_tool("check", {"--json"});
  EXPECT_EQ(r.status, 2);
  const std::string l = dir.file(kLineFile) + ":";
  const std::string t = dir.file(kServiceFile) + ":";
  const std::vector<std::string> lines = error_lines(r.err);
  // Seven lines: five diagnostics, plus two notes that each come right after their error. The note
  // on the route length follows the service file's error even though it points into the line file.
  ASSERT_EQ(lines.size(), 7u) << r.err;
  EXPECT_EQ(lines[0].rfind(l + "4:1: warning: 'pendanza' matches no keyword", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(l + "5:22: error: '1x' in the row 'cartello_indicatore' is not a whole number", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind(t + "3:1: error: position 9950 m of the row 'segnale' lies beyond", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], l + "2:1: note: the route length is set here: 3000 m");
  EXPECT_EQ(lines[4].rfind(t + "4:19: warning: values left over on the row 'velocita'", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind(t + "6:1: error: an abbattimento at 1000 m", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], t + "5:1: note: the cell is held by the speed board written here");
  ASSERT_TRUE(json_check(r.out).valid()) << r.out;
  // The JSON has a "severity" key five times, one for each diagnostic, not seven.
  EXPECT_EQ(count_of(r.out, "\"severity\": "), 5u);
  // The sorted listing puts the service file first because 'R' sorts before 'l'. check writes
  // nothing, and both sources stay byte for byte the same.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{kServiceFile, kLineFile}));
  EXPECT_EQ(read_file(dir.file(kLineFile)), kFaultyLine);
  EXPECT_EQ(read_file(dir.file(kServiceFile)), kFaultyService);
}

TEST_F(CheckTool, CompileStopsAtTheFirstFaultAndPrintsItBeforeTheWarnings) {
  const auto r = run_tool("compile");
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> lines = error_lines(r.err);
  // compile prints the first error, then the warning that came before it in the same file, then
  // the line saying it refused to write.
  ASSERT_EQ(lines.size(), 3u) << r.err;
  EXPECT_NE(lines[0].find("5:22: error: '1x'"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("4:1: warning: 'pendanza'"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("no binary file written", 0), 0u) << lines[2];
  // Two entries mean no binary file was written beside the sources.
  EXPECT_EQ(list_dir(dir.path()).size(), 2u);
}

TEST_F(CheckTool, AllowAndWerror) {
  struct policy_case {
    std::vector<std::string> options;
    int status;
    size_t line_count;
  };
  // The line file keeps only the misspelt keyword and the service file keeps only the decimal
  // comma, so there are two warnings and no error.
  const std::string good_line = crlf({"[generale]", "lunghezza percorso, 3000", "[curve]", "pendanza, 700, 3",
                                      "pendenza, 0, 0", "[fine]"});
  write_file(dir.file(kLineFile), good_line);
  write_file(dir.file(kServiceFile),
             crlf({"[generale]", "velocita, 0, 30", "velocita, 500, 12,5", kStation, "[fine]"}));
  // Each case gives the options, the expected status and the number of stderr lines. --allow is
  // accepted both as a separate value and as --allow=. Under --Werror the two warnings become
  // errors and still take two lines.
  for (const policy_case& k : {policy_case{{}, 0, 2},
                               policy_case{{"--allow", "unknown-keyword"}, 0, 1},
                               policy_case{{"--allow", "unknown-keyword", "--allow=leftover-values"}, 0, 0},
                               policy_case{{"--Werror"}, 2, 2},
                               policy_case{{"--Werror", "--allow", "unknown-keyword", "--allow", "leftover-values"}, 0, 0}}) {
    const auto r = run_tool("check", k.options);
    EXPECT_EQ(r.status, k.status) << r.err;
    EXPECT_EQ(error_lines(r.err).size(), k.line_count) << r.err;
    if (k.status == 2) {
      EXPECT_NE(r.err.find(": error: "), std::string::npos) << r.err;
    }
  }
  // An unknown warning name is a usage error, status 64, and the message lists the known names.
  const auto unknown = run_tool("check", {"--allow", "no-such-warning"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_NE(unknown.err.find("unknown-keyword"), std::string::npos) << "lists the codes";
}

// A route length written in kilometres puts every later row beyond the
// route: one error, with a note at the length's row and one line that counts
// the rest, in each file.
TEST_F(CheckTool, RowsBeyondTheRouteAreOneErrorWithItsCauseAndACount) {
  write_file(dir.file(kLineFile), crlf({"[generale]", "lunghezza percorso, 9", "[curve]", "pendenza, 0, 0",
                                        "pendenza, 8000, 1", "pendenza, 9000, 0", "[fine]"}));
  write_file(dir.file(kServiceFile),
             crlf({"[generale]", "velocita, 0, 30", "velocita, 7500, 60", "velocita, 8000, 80", "velocita, 8500, 90",
                   "stazione, 0, 4, 400, 0, 0, 0, 0, 0, 0, 5, 1, 1, 60, 7, 4, 0, NORD", "[fine]"}));
  const auto r = run_tool("check");
  EXPECT_EQ(r.status, 2);
  const std::string l = dir.file(kLineFile) + ":";
  const std::string t = dir.file(kServiceFile) + ":";
  const std::vector<std::string> lines = error_lines(r.err);
  // In each file: the first row beyond the route, the note at the length row, and the note that
  // counts the rest. In the service file, rows 3 to 5 at 7500, 8000 and 8500 m are all beyond the
  // 9 m route.
  ASSERT_EQ(lines.size(), 6u) << r.err;
  EXPECT_EQ(lines[0].rfind(l + "5:1: error: position 8000 m of the row 'pendenza' lies beyond the end", 0), 0u);
  EXPECT_EQ(lines[1], l + "2:1: note: the route length is set here: 9 m (lengths and positions are in metres, "
                          "not kilometres)");
  EXPECT_EQ(lines[2], l + "6:1: note: and 1 more row beyond the end of the route in this file, the last here");
  EXPECT_EQ(lines[3].rfind(t + "3:1: error: position 7500 m of the row 'velocita'", 0), 0u) << lines[3];
  EXPECT_EQ(lines[5], t + "5:1: note: and 2 more rows beyond the end of the route in this file, the last here");
}

TEST(CheckToolUsage, BadUsageAndHelp) {
  // Each case fails as usage: no options, no --train, an --out option that check does not take,
  // and a stray extra argument.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check"}, {"check", "--dir", "x", "--line", "y"},
        {"check", "--dir", "x", "--line", "y", "--train", "z", "--out", "w"},
        {"check", "--dir", "x", "--line", "y", "--train", "z", "extra"}}) {
    const auto r = run_program("scenario-tool", args);
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_NE(r.err.find("usage: scenario-tool check"), std::string::npos);
  }
  const auto help = run_program("scenario-tool", {"check", "--help"});
  EXPECT_EQ(help.status, 0);
  // The help text must name every option of check and explain "next line".
  for (const char* word : {"--dir", "--line", "--train", "--json", "--allow", "--Werror", "next line"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace scenario::testing
