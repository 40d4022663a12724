// Comparing two scenarios: one edit of each kind to the embedded sources
// gives exactly the one difference line that names it; the command's status
// and its JSON.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/file_names.h"
#include "platform/file_system.h"
#include "roundtrip/diff.h"
#include "run/run.h"
#include "scenario/line_description.h"
#include "scenario/service_description.h"
#include "support/test_support.h"
#include "tools/json_check.h"

namespace scenario::testing {
namespace {

// The embedded scenario's line and train names; write_sources and every load use them to name and
// find the source files.
const std::string kLine = nome_linea_incorporata;
const std::string kTrain = nome_treno_incorporato;

// One textual edit to a source file, checked against the single difference that compare must then
// report.
struct source_edit {
  bool in_line_description;  // in the line description, else the service one
  const char* before;        // text replaced (must occur once)
  const char* after;
  const char* kind;          // the one kind expected
  const char* expected;      // the line expected
};

// Each entry changes one value. `expected` is searched for as a substring of the difference text.
// For example, the speed row at 6100 going from 90 to 80 gives a stretch from km 39+900 to km
// 38+600. The signal row at 7900 is edited twice, once in a field and once in its position.
// Prefixing the tunnel row with "-" is expected to read as the tunnel removed.
const source_edit kEdits[] = {
    {true, "progressiva chilometrica tre,    49000,    -49000", "progressiva chilometrica tre,    49000,    -48000",
     "route length and zones",
     "kilometre zone 1 (in sorted order): from 49000 m, offset -49000 → from 49000 m, offset -48000"},
    {false, "velocita,    6100,    90", "velocita,    6100,    80", "speed limits",
     "km 39+900 (6100 m) to km 38+600 (7400 m): limit 90 → 80 km/h"},
    {true, "pendenza,  45200,   -8", "pendenza,  45200,   -6", "gradients",
     "km 0+800 (45200 m) to km 0+500 (46500 m): gradient -8 → -6"},
    {false, "aderenza,   0,    100", "aderenza,   0,    90", "adhesion", "adhesion 100 → 90"},
    {true, "curvad4,  800,  150", "curvad3,  800,  150", "curves",
     "km 45+200 (800 m): curve right class 4, 150 m → right class 3, 150 m"},
    {true, "montagna,   1600,  2700,  11", "montagna,   1600,  2900,  11", "tunnels",
     "km 44+400 (1600 m): tunnel end 2700 → 2900 m"},
    {true, "indicatori_vmax,  800,  100", "indicatori_vmax,  800,  105", "boards",
     "km 45+200 (800 m): maximum-speed board vas 100 → 105"},
    {true, "(GALLERIA  )(MONTEFOSCO)(m.1100    )", "(GALLERIA  )(MONTEFOSCHI)(m.1100    )", "boards",
     "km 44+450 (1550 m): text board \"(GALLERIA  )(MONTEFOSCO)(m.1100    )\" → \"(GALLERIA  )(MONTEFOSCHI)(m.1100    )\""},
    {false, "segnale,    7900,   2, 2, 3,  0, 0,    2,  2,1,0, 0", "segnale,    7900,   2, 2, 4,  0, 0,    2,  2,1,0, 0",
     "signals", "km 38+100 (7900 m): signal s2 3 → 4"},
    {false, "segnale,    7900,", "segnale,    8000,", "signals",
     "km 38+100 (7900 m): signal moved to km 38+000 (8000 m)"},
    {true, "montagna,   1600,  2700,  11", "-montagna,   1600,  2700,  11", "tunnels",
     "km 44+400 (1600 m): tunnel removed (to 2700 m, kind 11)"},
    {false, "rallentamento,   49900,    40", "rallentamento,   49900,    50", "slow-downs",
     "km 0+900 (49900 m): slow-down speed 40 → 50"},
    {false, "5,1,1,   60,   6,36, 0, CASTELMORO", "5,1,1,   60,   6,38, 0, CASTELMORO", "stations and times",
     "station CASTELMORO: time 6:36:00 → 6:38:00, 2 min later"},
    {true, "ripetizione segnali 4 codici,    0,    90000", "ripetizione segnali 4 codici,    1000,    90000",
     "header values", "signal repetition 0 to 90000 m, 4 codes → 1000 to 90000 m, 4 codes"},
    {false, "numero vetture,    7", "numero vetture,    8", "header values", "cars 7 → 8"},
};

// Takes the text by value and returns the edited copy. A missing or repeated `before` is a
// non-fatal failure, and a missing one leaves the text unchanged. The second search starts at p +
// 1, so an overlapping repeat is caught too.
std::string replace_once(std::string text, const std::string& before, const std::string& after) {
  const size_t p = text.find(before);
  EXPECT_NE(p, std::string::npos) << before;
  EXPECT_EQ(text.find(before, p + 1), std::string::npos) << before << " occurs twice";
  if (p != std::string::npos) text.replace(p, before.size(), after);
  return text;
}

// The embedded sources, edited or not, in a folder of a memory file system.
void write_sources(MemoryFileSystem& fs, const std::string& folder, const source_edit* m) {
  // The writers return a falsy value on success. An ASSERT here only leaves this function, so
  // callers go on after a failure.
  ASSERT_FALSE(dati_linea(fs, folder, kLine, kTrain));
  ASSERT_FALSE(dati_treno(fs, folder, kLine, kTrain));
  if (!m) return;
  // A reference into the memory file system's map, so the replacement overwrites the stored file
  // in place. The flag chooses between the line and service file names.
  std::string& t = fs.files[join_path(folder, m->in_line_description ? nomi::linea_txt(kLine) : nomi::treno_txt(kLine, kTrain))];
  t = replace_once(t, m->before, m->after);
}

TEST(Compare, EachSingleEditGivesTheOneLineThatNamesIt) {
  MemoryFileSystem fs;
  write_sources(fs, "a", nullptr);
  Diagnostics diag;
  const auto a = roundtrip::load(fs, "a", kLine, kTrain, &diag);
  ASSERT_TRUE(a);
  // A scenario compared with itself must give no difference; this is the baseline for every
  // single-edit case.
  EXPECT_TRUE(roundtrip::compare(*a, *a).empty());
  for (const source_edit& m : kEdits) {
    // Each edit gets a folder named after its distinct expected text, so no edit reads files left
    // by another.
    const std::string folder = std::string("b") + m.expected;
    write_sources(fs, folder, &m);
    const auto b = roundtrip::load(fs, folder, kLine, kTrain, &diag);
    ASSERT_TRUE(b) << m.expected;
    // One Diagnostics is shared across loads. On the first pass this also checks what loading "a"
    // reported, and the clear keeps one edit's messages out of the next check.
    EXPECT_TRUE(diag.empty()) << m.expected << ": " << (diag.empty() ? "" : diag[0].message);
    diag.clear();
    const auto d = roundtrip::compare(*a, *b);
    // When the count is not one, the lambda lists every difference as kind and text to show what
    // was found.
    ASSERT_EQ(d.size(), 1u) << m.expected << [&] {
      std::string all;
      for (const auto& x : d) all += "\n  " + x.kind + ": " + x.text;
      return all;
    }();
    EXPECT_EQ(d[0].kind, m.kind);
    // find rather than equality, since the difference text may hold more than the expected part.
    EXPECT_NE(d[0].text.find(m.expected), std::string::npos) << d[0].text;
  }
}

TEST(Compare, StationTimesAndMovesReadAsAnAuthorSaysThem) {
  MemoryFileSystem fs;
  write_sources(fs, "a", nullptr);
  // Moving FONTANIVA's time from 7:14 to 7:11 must read as 3 min earlier, with kind and expected
  // left empty because this test checks the text and position directly.
  const source_edit before = {false, "5,1,1,   60,   7,14, 0, FONTANIVA", "5,1,1,   60,   7,11, 0, FONTANIVA",
                              "", ""};
  write_sources(fs, "b", &before);
  Diagnostics diag;
  // Both loads are dereferenced unchecked; a failed load is not guarded here.
  const auto d = roundtrip::compare(*roundtrip::load(fs, "a", kLine, kTrain, &diag),
                                    *roundtrip::load(fs, "b", kLine, kTrain, &diag));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "station FONTANIVA: time 7:14:00 → 7:11:00, 3 min earlier");
  EXPECT_EQ(d[0].position, 25000);
}

TEST(Compare, LongerRouteNamesItsLengthAndTheNewStretchOfEachProfile) {
  MemoryFileSystem fs;
  write_sources(fs, "a", nullptr);
  const source_edit longer = {true, "lunghezza percorso,    88000", "lunghezza percorso,    89000", "", ""};
  write_sources(fs, "b", &longer);
  Diagnostics diag;
  const auto d = roundtrip::compare(*roundtrip::load(fs, "a", kLine, kTrain, &diag),
                                    *roundtrip::load(fs, "b", kLine, kTrain, &diag));
  std::vector<std::string> lines;
  // Each difference is flattened to "kind: text" so the whole list, in order, is compared at once.
  for (const auto& x : d) lines.push_back(x.kind + ": " + x.text);
  // The cells the readers leave unfilled at the end hold no value, so the
  // old end shows no change of its own.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "route length and zones: route length 88000 → 89000 m",
                       "speed limits: km 45+900 (94900 m) to km 46+900 (95900 m): limit none → 30 km/h",
                       "gradients: km 45+900 (94900 m) to km 46+900 (95900 m): gradient none → 0",
                       "adhesion: km 45+900 (94900 m) to km 46+900 (95900 m): adhesion none → 100"}));
}

// The readers leave the last three cells unfilled, but a route file from
// elsewhere may hold values there: a run of differing cells that reaches
// the route's last cell is still one line, to the route's end.
TEST(Compare, ARunOfDifferingCellsReachesTheLastCell) {
  MemoryFileSystem fs;
  write_sources(fs, "a", nullptr);
  Diagnostics diag;
  const auto a = roundtrip::load(fs, "a", kLine, kTrain, &diag);
  ASSERT_TRUE(a);
  roundtrip::compared_scenario b = *a;
  // The decoded route cells of the copy are edited directly, bypassing the source readers.
  auto& celle = b.decodificato.percorso;
  const size_t p = celle.size() - 1;
  // The readers leave the last cell's speed at 0, which is what the edit below overrides.
  ASSERT_EQ(celle[p].velocita, 0);
  // Cells p-2, p-1 and p, the last three, all get 8, so the differing run touches the route's
  // final cell.
  for (size_t c = p - 2; c <= p; ++c) celle[c].velocita = 8;
  const auto d = roundtrip::compare(*a, b);
  ASSERT_EQ(d.size(), 1u) << (d.empty() ? std::string() : d.back().text);
  EXPECT_EQ(d[0].kind, "speed limits");
  // Cells are 50 m apart, so the run starts at 50 × (p - 2).
  EXPECT_EQ(d[0].position, static_cast<int32_t>(50 * (p - 2)));
  // The run must end at 50 × (p + 1), the far edge of the last cell.
  const std::string fine = "(" + std::to_string(50 * (p + 1)) + " m): limit none → 40 km/h";
  // Compares the text's tail with `fine`. std::min keeps substr in range when the text is shorter
  // than `fine`.
  EXPECT_EQ(d[0].text.substr(d[0].text.size() - std::min(d[0].text.size(), fine.size())), fine) << d[0].text;
}

// The command on folders: binary files in one, sources in the other.
class DiffCommand : public ::testing::Test {
 protected:
  // Every run passes the diff subcommand with the embedded names. `extra` adds the folders and
  // flags.
  ProcessResult diff(std::vector<std::string> extra) {
    std::vector<std::string> a{"diff", "--line", kLine, "--train", kTrain};
    a.insert(a.end(), extra.begin(), extra.end());
    return run_program("scenario-tool", a);
  }
  // Two temporary folders, fresh for each test of this fixture.
  TempDir a, b;
};

TEST_F(DiffCommand, StatusIsZeroWhenEqualOneWhenDifferentTwoOnError) {
  MemoryFileSystem fs;
  write_sources(fs, "x", nullptr);
  for (const auto& [name, text] : fs.files) {
    // substr(1) drops the memory folder's one-letter name "x", keeping the rest of the path for
    // appending to each temp folder.
    write_file(a.path() + name.substr(1), text);
    write_file(b.path() + name.substr(1), text);
  }
  ASSERT_EQ(run_program("scenario-tool", {"compile", "--dir", a.path(), "--line", kLine, "--train", kTrain}).status, 0);
  // With the line description removed, side a is left to be read from what compile produced.
  std::remove(a.file(nomi::linea_txt(kLine)).c_str());
  // Binary files against sources, compiled first.
  auto r = diff({a.path(), b.path()});
  // Equal scenarios give status 0 and print nothing.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  const std::string service_path = b.file(nomi::treno_txt(kLine, kTrain));
  // The same speed edit as in kEdits. The output is the kind on its own line, then the indented
  // difference.
  write_file(service_path, replace_once(read_file(service_path), "velocita,    6100,    90", "velocita,    6100,    80"));
  r = diff({a.path(), b.path()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "speed limits\n  km 39+900 (6100 m) to km 38+600 (7400 m): limit 90 → 80 km/h\n");

  r = diff({a.path(), b.path(), "--json"});
  EXPECT_EQ(r.status, 1);
  // The JSON must parse and carry the difference's position and post.
  EXPECT_TRUE(json_check(r.out).valid()) << r.out;
  EXPECT_NE(r.out.find("\"kind\": \"speed limits\", \"position\": 6100, \"post\": \"39+900\""), std::string::npos)
      << r.out;

  // A folder that does not exist gives status 2, naming it on stderr.
  r = diff({a.path(), a.path() + "/missing"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
  // A single folder argument is a usage error, status 64.
  EXPECT_EQ(diff({a.path()}).status, 64);
}

// A side whose sources compile with a fault is not compared: the fault is
// told at its row, under the file's real path, and nothing is listed.
TEST_F(DiffCommand, FaultySourcesAreToldAtTheirRowAndNotCompared) {
  MemoryFileSystem fs;
  write_sources(fs, "x", nullptr);
  for (const auto& [name, text] : fs.files) {
    write_file(a.path() + name.substr(1), text);
    write_file(b.path() + name.substr(1), text);
  }
  const std::string service_path = b.file(nomi::treno_txt(kLine, kTrain));
  const std::string text = read_file(service_path);
  // A word where a number belongs makes b's service source fail to compile.
  const std::string broken = replace_once(text, "velocita,    6100,    90", "velocita,    6100,    novanta");
  ASSERT_NE(broken, text);
  write_file(service_path, broken);
  // The 1-based row of the fault: newlines before "novanta", plus one.
  const auto line = std::count(broken.begin(), broken.begin() + static_cast<std::ptrdiff_t>(broken.find("novanta")), '\n') + 1;

  // The faulty side comes second, then first, with and without --json. Each run must give status
  // 2, no stdout, and the fault at path:row.
  for (const auto& order : {std::vector<std::string>{a.path(), b.path()}, std::vector<std::string>{b.path(), a.path()}}) {
    for (const char* json : {"", "--json"}) {
      std::vector<std::string> args = order;
      if (*json) args.push_back(json);
      const auto r = diff(args);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(service_path + ":" + std::to_string(line) + ":"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("[diff-compile-fault]"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("in/"), std::string::npos) << r.err;
    }
  }
}

TEST_F(DiffCommand, SecondScenarioMayBeNamedOtherwise) {
  MemoryFileSystem fs;
  write_sources(fs, "x", nullptr);
  // The second scenario is written under other line and train names into memory folder "y".
  ASSERT_FALSE(dati_linea(fs, "y", "Altra", "T 2"));
  ASSERT_FALSE(dati_treno(fs, "y", "Altra", "T 2"));
  // Files go to a or b by the first letter of their memory path.
  for (const auto& [name, text] : fs.files) write_file((name[0] == 'x' ? a.path() : b.path()) + name.substr(1), text);
  // --line-b and --train-b name b's files; a keeps the embedded names.
  const auto r = diff({a.path(), b.path(), "--line-b", "Altra", "--train-b", "T 2"});
  // The names are inside the table (rows 85 and 86); nothing else differs.
  EXPECT_EQ(r.status, 1) << r.err;
  // Only the two names in the header differ, so both lines fall under one "header values" heading.
  EXPECT_EQ(r.out, "header values\n  line name \"Borgo Varnello_Calmea\" → \"Altra\"\n"
                   "  train name \"Reg 27594\" → \"T 2\"\n");
}

}  // namespace
}  // namespace scenario::testing
