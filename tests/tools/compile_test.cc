// scenario-tool compile on small scenario files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/file_names.h"
#include "platform/file_system.h"
#include "run/compile.h"
#include "support/test_support.h"
#include "tools/json_check.h"

namespace scenario::testing {
namespace {

const std::string kLine = "Val_Prova";
const std::string kTrain = "R 7";
const std::string kLineFile = "Val_Prova_linea.txt";
const std::string kServiceFile = "Val_Prova_R 7-.txt";

std::string crlf(std::initializer_list<std::string> lines) {
  std::string t;
  for (const auto& r : lines) t += r + "\r\n";
  return t;
}

// Route of 3000 m (P = 200).
const std::string kGoodLine = crlf({"[generale]", "lunghezza percorso,    3000",
                                    "ripetizione segnali 4 codici,    0,    2000", "[curve]",
                                    "curvad4,  800,  150", "[pendenze]", "pendenza,   0,    0", "[fine]"});
const std::string kGoodService =
    crlf({"[generale]", "numero vetture,    7", "velocita,   0,    30", "velocita,  800,  110",
          "aderenza,   0,    100", "stazione,   1000, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4, 0, PRIMA",
          "[fine]"});

// The value that follows "key": in a JSON text, up to the next comma or brace.
std::string json_value(const std::string& json, const std::string& key, size_t from = 0) {
  // Finds the first "key": after from, then ends the value by its first character. A string runs
  // to its closing quote, quotes included; an array runs to the bracket that balances the first
  // '['; anything else runs to the next ',' or '}'. On {"a": [1, [2]], "b": 3}, key a gives [1,
  // [2]] and key b gives 3. A key that is not found gives "<missing>".
  const std::string needle = "\"" + key + "\": ";
  const size_t p = json.find(needle, from);
  if (p == std::string::npos) return "<missing>";
  const size_t start = p + needle.size();
  size_t end = start;
  if (json[start] == '"') {
    end = json.find('"', start + 1) + 1;
  } else if (json[start] == '[') {
    int depth = 0;
    for (; end < json.size(); ++end) {
      if (json[end] == '[') ++depth;
      if (json[end] == ']' && --depth == 0) break;
    }
    ++end;
  } else {
    end = json.find_first_of(",}", start);
  }
  return json.substr(start, end - start);
}

class CompileTool : public ::testing::Test {
 protected:
  void write_sources(const std::string& line_source, const std::string& service_source) {
    write_file(dir.file(kLineFile), line_source);
    write_file(dir.file(kServiceFile), service_source);
  }
  ProcessResult compile(std::vector<std::string> extra = {}) {
    // The options are laid out as in the check tests; run_program also checks every printed code
    // against the registry.
    std::vector<std::string> args{"compile", "--dir", dir.path(), "--line", kLine, "--train", kTrain};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program("scenario-tool", args);
  }
  TempDir dir;
};

TEST_F(CompileTool, CleanCompileWritesTheThreeFilesAndKeepsTheSources) {
  write_sources(kGoodLine, kGoodService);
  const auto r = compile({"--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(json_check(r.out).valid()) << r.out;
  // A clean run reports fault number and position 0, a null guard_error, the three outputs and an
  // empty fault list.
  EXPECT_EQ(json_value(r.out, "numero_errore"), "0");
  EXPECT_EQ(json_value(r.out, "posizione_errore"), "0");
  EXPECT_EQ(json_value(r.out, "guard_error"), "null");
  EXPECT_EQ(json_value(r.out, "written"), "[\"Val_Prova_linea.dat\", \"Val_Prova_R 7.sim\", \"Val_Prova_R 7.dat\"]");
  EXPECT_EQ(json_value(r.out, "faults"), "[]");
  // '-' sorts before '.', so the service source comes before its two outputs.
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"Val_Prova_R 7-.txt", "Val_Prova_R 7.dat", "Val_Prova_R 7.sim",
                                      "Val_Prova_linea.dat", "Val_Prova_linea.txt"}));
  EXPECT_EQ(read_file(dir.file(kLineFile)), kGoodLine);
  EXPECT_EQ(read_file(dir.file(kServiceFile)), kGoodService);
}

TEST_F(CompileTool, FaultsArePrintedWithFileLineAndPosition) {
  // Line 6: a gradient beyond the route (15); service line 3: an abbattimento
  // on the cell of the one before it (7).
  write_sources(crlf({"[generale]", "lunghezza percorso, 3000", "[pendenze]", "pendenza, 0, 0", "", "pendenza, 9950, 1",
                      "[fine]"}),
                crlf({"[generale]", "abbattimento, 1000, 60", "abbattimento", "  1000, 60", "[fine]"}));
  // --write-faulty writes the outputs despite the faults, but the status stays 2.
  const auto r = compile({"--json", "--write-faulty"});
  EXPECT_EQ(r.status, 2);
  const std::string line_source = dir.file(kLineFile);
  const std::string service_source = dir.file(kServiceFile);
  EXPECT_EQ(r.err, line_source + ":6:1: error: position 9950 m of the row 'pendenza' lies beyond the end of the route "
                           "(at most 9900 m here: the route length of 3000 m and 7000 m of run-off end at 10000 m, "
                           "the last 50 m cell, and a row of this kind stands at least 100 m before that) [E15]\n" +
                       line_source + ":2:1: note: the route length is set here: 3000 m\n" +
                       service_source + ":3:1: error: an abbattimento at 1000 m: cell 20 already holds a speed board [E7]\n" +
                       service_source + ":2:1: note: the cell is held by the speed board written here\n");
  ASSERT_TRUE(json_check(r.out).valid()) << r.out;
  // The top-level number and position are those of the service file's fault, 7 at 1000 m, not
  // those of the first fault printed.
  EXPECT_EQ(json_value(r.out, "numero_errore"), "7");
  EXPECT_EQ(json_value(r.out, "posizione_errore"), "1000");
  EXPECT_EQ(count_of(r.out, "\"numero\": "), 2u);
  // second_fault marks where the second entry starts: lookups from there read its fields, and
  // lookups from 0 read the first entry.
  const size_t second_fault = r.out.find("\"numero\": 7");
  ASSERT_NE(second_fault, std::string::npos);
  EXPECT_EQ(json_value(r.out, "numero"), "15");
  EXPECT_EQ(json_value(r.out, "posizione"), "9950");
  EXPECT_EQ(json_value(r.out, "line"), "6");
  EXPECT_EQ(json_value(r.out, "file"), "\"" + line_source + "\"");
  EXPECT_EQ(json_value(r.out, "file", second_fault), "\"" + service_source + "\"");
  EXPECT_EQ(json_value(r.out, "line", second_fault), "3");
  EXPECT_EQ(json_value(r.out, "code", second_fault), "\"E7\"");
  EXPECT_EQ(json_value(r.out, "message", second_fault), "\"an abbattimento at 1000 m: cell 20 already holds a speed board\"");
  // Written with faults, as asked; the sources stay.
  EXPECT_EQ(json_value(r.out, "written"), "[\"Val_Prova_linea.dat\", \"Val_Prova_R 7.sim\", \"Val_Prova_R 7.dat\"]");
  // false, since the outputs were replaced.
  EXPECT_EQ(json_value(r.out, "kept_older_files"), "false");
  EXPECT_TRUE(file_exists(line_source));
  EXPECT_TRUE(file_exists(service_source));
}

TEST_F(CompileTool, AFaultKeepsTheOlderFilesUnlessWriteFaultyWritesTheFaultyOnes) {
  // Older outputs of a good compile.
  write_sources(kGoodLine, kGoodService);
  ASSERT_EQ(compile().status, 0);
  const std::vector<std::string> binaries{"Val_Prova_R 7.dat", "Val_Prova_R 7.sim", "Val_Prova_linea.dat"};
  std::vector<std::string> before;
  // The bytes of the good compile are kept so the refused compile can be checked against them.
  for (const auto& b : binaries) before.push_back(read_file(dir.file(b)));

  // The author breaks a row: a signal on the cell of the station's stop point.
  const std::string broken_service =
      crlf({"[generale]", "numero vetture,    7", "velocita,   0,    30", "velocita,  800,  110",
            "aderenza,   0,    100", "stazione,   1000, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4, 0, PRIMA",
            "segnale, 1300, 2, 2, 3, 0, 0, 2, 2,1,0, 0", "[fine]"});
  write_file(dir.file(kServiceFile), broken_service);
  const auto r = compile({"--json"});
  EXPECT_EQ(r.status, 2) << r.err;
  // The service file's new segnale row is the fault here, E16 at 1300 m.
  EXPECT_NE(r.err.find("[E16]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("note: the cell is held by the station stop point written here"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no binary file written"), std::string::npos) << r.err;
  EXPECT_EQ(json_value(r.out, "written"), "[]");
  EXPECT_EQ(json_value(r.out, "kept_older_files"), "true");
  EXPECT_EQ(json_value(r.out, "numero_errore"), "16");
  EXPECT_EQ(json_value(r.out, "posizione_errore"), "1300");
  // Each output must still hold the bytes of the good compile.
  for (size_t i = 0; i < binaries.size(); ++i) {
    EXPECT_TRUE(read_file(dir.file(binaries[i])) == before[i]) << binaries[i] << " changed";
  }

  // --write-faulty writes what the scenario program's compile writes from
  // the same sources, byte for byte.
  TempDir expected;
  {
    // The library's compile runs on an in-memory file system, with the sources under "in" and the
    // outputs under "out". It produces the bytes the tool must write. It still writes three
    // outputs, even though numero_errore records 16.
    MemoryFileSystem memory;
    memory.files[join_path("in", kLineFile)] = kGoodLine;
    memory.files[join_path("in", kServiceFile)] = broken_service;
    stato_compilazione s;
    s.nome_linea = kLine;
    s.nome_treno = kTrain;
    CompileOptions options;
    options.source_folder = "in";
    options.output_folder = "out";
    const CompileOutcome outcome = memorizza_percorso(s, con_matrice_linea, memory, options);
    ASSERT_EQ(outcome.written.size(), 3u);
    EXPECT_EQ(numero_errore(s), 16);
    // The expected bytes go into a separate folder so they can be compared with the tool's files
    // on disk.
    for (const auto& b : binaries) write_file(expected.file(b), memory.files[join_path("out", b)]);
  }
  // This run overwrites the older outputs in dir with the faulty ones.
  const auto written = compile({"--write-faulty"});
  EXPECT_EQ(written.status, 2);
  for (const auto& b : binaries) {
    EXPECT_TRUE(read_file(dir.file(b)) == read_file(expected.file(b))) << b;
  }
}

// Scenarios the simulator cannot use, though the compile has no fault
// number for them: errors of the tool that hold back the files as a fault
// does, told at the row that causes them; --write-faulty writes the
// compile's bytes all the same.
TEST_F(CompileTool, AnUnusableScenarioIsAnErrorThatKeepsTheOlderFiles) {
  write_sources(kGoodLine, kGoodService);
  ASSERT_EQ(compile().status, 0);
  const std::string older = read_file(dir.file("Val_Prova_R 7.sim"));
  const struct {
    const char* name;
    std::string service;
    const char* expected;  // the start of the error line, after the path
  } cases[] = {
      {"no station", crlf({"[generale]", "velocita,   0,    30", "[fine]"}),
       ": error: the service description places no station"},
      {"misspelt header", crlf({"[genrale]", "velocita,   0,    30",
                                "stazione,   1000, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4, 0, PRIMA", "[fine]"}),
       ":1:1: error: '[genrale]' is not \"[generale]\""},
      {"stations before the header",
       crlf({"stazione,   1000, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4, 0, PRIMA", "[generale]",
             "velocita,   0,    30", "[fine]"}),
       ": error: the service description places no station"},
      // 1,300 m at 110 km/h take 43 s at least; the timetable gives 30.
      {"a timetable the train cannot run",
       crlf({"[generale]", "numero vetture,    7", "velocita,   0,    30", "velocita,  800,  110",
             "aderenza,   0,    100", "stazione,   1000, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4, 0, PRIMA",
             "stazione,   2300, 4,  800,  0, 0, 0,  0,0,0,  5,1,1,   60,   7, 4,30, SECONDA", "[fine]"}),
       ":7: error: infeasible from PRIMA to SECONDA"},
  };
  // Each case breaks only the service source and checks that the refusal leaves the older .sim as
  // it was. It then checks that --write-faulty overwrites it, and puts the older bytes back so the
  // next case starts from the same file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.file(kServiceFile), c.service);
    const auto r = compile();
    EXPECT_EQ(r.status, 2) << r.err;
    // Each message must start right after the service file's path. The cases differ in whether a
    // row, or a row and a column, follow it.
    EXPECT_EQ(r.err.rfind(dir.file(kServiceFile) + c.expected, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("no binary file written"), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(dir.file("Val_Prova_R 7.sim")) == older);
    const auto faulty = compile({"--write-faulty"});
    EXPECT_EQ(faulty.status, 2) << faulty.err;
    EXPECT_FALSE(read_file(dir.file("Val_Prova_R 7.sim")) == older);
    write_file(dir.file("Val_Prova_R 7.sim"), older);
  }
}

TEST_F(CompileTool, FaultWithoutPositionOrLineGivesNulls) {
  // An empty service file is fault 25 at row 1, with no position or column; the JSON gives both as
  // null.
  write_sources(kGoodLine, "");
  const auto r = compile({"--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, dir.file(kServiceFile) + ":1: error: the service description " + dir.file(kServiceFile) +
                       " is empty [E25]\nno binary file written: the compile recorded an error, and older files in " +
                       dir.path() + " are left as they were (--write-faulty writes them)\n");
  EXPECT_EQ(json_value(r.out, "posizione"), "null");
  EXPECT_EQ(json_value(r.out, "column"), "null");

  // A chainage row's fault points at the row itself.
  write_file(dir.file(kServiceFile), kGoodService);
  write_file(dir.file(kLineFile), crlf({"[generale]", "lunghezza percorso, 3000",
                                        "progressiva chilometrica uno, 25, 0, 0", "[fine]"}));
  // The line file's chainage row gives fault 2 with no position, reported at row 3 where that row
  // stands.
  const auto twice = compile({"--json"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(json_value(twice.out, "numero"), "2");
  EXPECT_EQ(json_value(twice.out, "posizione"), "null");
  EXPECT_EQ(json_value(twice.out, "line"), "3");
}

TEST_F(CompileTool, OutFolderAndNoTrackPlan) {
  write_sources(kGoodLine, kGoodService);
  TempDir out;
  // --no-track-plan leaves out the line's .dat, and --out sends the other two outputs to the other
  // folder. The source folder keeps only its two sources.
  const auto r = compile({"--out", out.path(), "--no-track-plan"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(list_dir(out.path()), (std::vector<std::string>{"Val_Prova_R 7.dat", "Val_Prova_R 7.sim"}));
  EXPECT_EQ(list_dir(dir.path()).size(), 2u) << "nothing written beside the sources";
}

TEST_F(CompileTool, MissingLineFileWritesNothing) {
  write_file(dir.file(kServiceFile), kGoodService);
  const auto r = compile({"--json"});
  // A missing source is status 1, fault 101. It prints a single line, writes no outputs and leaves
  // the folder holding only the service source.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, dir.file(kLineFile) + ": error: the line description " + dir.file(kLineFile) +
                       " does not exist [E101]\n")
      << "the fault says why, without a second contradicting line";
  EXPECT_EQ(json_value(r.out, "written"), "[]");
  EXPECT_EQ(json_value(r.out, "numero_errore"), "101");
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{kServiceFile}));
}

TEST_F(CompileTool, HeaderGuardRefusesToWrite) {
  // A text board at 0 m lands in cell 1 and fills the slot of the stamp 5121.
  write_sources(crlf({"[generale]", "lunghezza percorso, 3000", "[x]", "cartello_indicatore, 0, (A)", "[fine]"}),
                kGoodService);
  const auto r = compile({"--json"});
  EXPECT_EQ(r.status, 1);
  // The guard's refusal prints only its own message, with status 1. The same number appears in
  // guard_error, and nothing is written.
  EXPECT_EQ(r.err, " Errore n. 1250\n");
  EXPECT_EQ(json_value(r.out, "guard_error"), "1250");
  EXPECT_EQ(json_value(r.out, "written"), "[]");
  EXPECT_EQ(list_dir(dir.path()).size(), 2u);
}

TEST_F(CompileTool, OutFolderIsCreatedWhenMissing) {
  write_sources(kGoodLine, kGoodService);
  const std::string fresh = dir.file("nuova/binari");
  // Both levels of nuova/binari are created, and all three outputs land there.
  const auto r = compile({"--out", fresh});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(list_dir(fresh),
            (std::vector<std::string>{"Val_Prova_R 7.dat", "Val_Prova_R 7.sim", "Val_Prova_linea.dat"}));
}

TEST_F(CompileTool, FileSystemFailures) {
  write_sources(kGoodLine, kGoodService);
  // A folder cannot be made below a plain file.
  const auto r = compile({"--out", dir.file(kLineFile) + "/sotto"});
  // A file system error gives status 3, and the message names the path that could not be made.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(dir.file(kLineFile) + "/sotto"), std::string::npos) << r.err;

  TempDir other;
  write_file(other.file(kLineFile), kGoodLine);
  // A folder standing where the service source should be is also status 3. The message starts with
  // that path, and both entries stay untouched.
  ASSERT_TRUE(std::filesystem::create_directory(other.file(kServiceFile)));
  const auto folder_fault = run_program("scenario-tool",
                                        {"compile", "--dir", other.path(), "--line", kLine, "--train", kTrain});
  EXPECT_EQ(folder_fault.status, 3);
  EXPECT_EQ(folder_fault.err.rfind(other.file(kServiceFile) + ": ", 0), 0u) << folder_fault.err;
  EXPECT_EQ(list_dir(other.path()), (std::vector<std::string>{kServiceFile, kLineFile}));
}

TEST(CompileToolUsage, BadUsageAndHelp) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"compile"}, {"compile", "--dir", "x", "--line", "y"},
        {"compile", "--dir", "x", "--line", "y", "--train", "z", "--bogus"},
        {"compile", "--dir", "x", "--line", "y", "--train", "z", "extra"},
        {"compile", "--dir", "x", "--line", "y", "--train"}}) {
    const auto r = run_program("scenario-tool", args);
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_NE(r.err.find("usage: scenario-tool compile"), std::string::npos);
  }
  const auto help = run_program("scenario-tool", {"compile", "--help"});
  EXPECT_EQ(help.status, 0);
  // The help must list each option, both source file suffixes, the JSON keys guard_error and
  // faults, and the usage status 64.
  for (const char* word : {"--dir", "--line", "--train", "--out", "--no-track-plan", "--json", "_linea.txt",
                           "-.txt", "guard_error", "faults", "64", "--write-faulty", "--allow", "--Werror"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace scenario::testing
