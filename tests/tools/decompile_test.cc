// Decompiling binary files back to sources: the round trip as a property of
// every valid scenario, the simplest sources, and damaged files that must be
// named cell by cell and never pass as a round trip.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "crew/first_scenario.h"
#include "model/binary_files.h"
#include "model/file_names.h"
#include "model/formats.h"
#include "platform/file_system.h"
#include "roundtrip/decompile.h"
#include "roundtrip/decompile_parts.h"
#include "run/run.h"
#include "scenario/line_description.h"
#include "scenario/service_description.h"
#include "support/scenario_generator.h"
#include "support/test_support.h"

namespace scenario::testing {
namespace {

using roundtrip::compile_in_memory;
using roundtrip::decompile;
using roundtrip::decompile_outcome;
using roundtrip::binary_files;

const std::string kLinea = nome_linea_incorporata;
const std::string kTreno = nome_treno_incorporato;

struct SourceTexts {
  std::string linea;
  std::string treno;
};

// Writes the embedded scenario's sources into an in-memory file system under directory "d", then
// reads both texts back by the names the nomi helpers give. Each writer's result must be false for
// the test to pass.
SourceTexts embedded_sources() {
  MemoryFileSystem fs;
  EXPECT_FALSE(dati_linea(fs, "d", kLinea, kTreno));
  EXPECT_FALSE(dati_treno(fs, "d", kLinea, kTreno));
  return {fs.files.at(join_path("d", nomi::linea_txt(kLinea))),
          fs.files.at(join_path("d", nomi::treno_txt(kLinea, kTreno)))};
}

// Formats each diagnostic on its own line for use in failure messages; no diagnostics gives an
// empty string.
std::string list_diagnostics(const Diagnostics& d) {
  std::string out;
  for (const auto& x : d) out += format_diagnostic(x) + "\n";
  return out;
}

// Compiles the sources (which must compile without faults), decompiles the
// files, and checks that the decompiled sources compile to the same bytes.
// Returns the decompile for further checks.
decompile_outcome expect_round_trip(const SourceTexts& src, bool with_plan, const std::string& what) {
  // The first compile must succeed with no faults, because the round trip is only claimed for
  // clean sources.
  const auto primo = compile_in_memory(src.linea, src.treno, kLinea, kTreno, with_plan);
  EXPECT_TRUE(primo.written) << what;
  EXPECT_TRUE(primo.faults.empty()) << what << ": " << (primo.faults.empty() ? "" : primo.faults[0]);
  // The track plan is optional in the output and must be present exactly when it was asked for.
  EXPECT_EQ(primo.file.linea.has_value(), with_plan) << what;
  decompile_outcome e = decompile(primo.file, kLinea, kTreno);
  EXPECT_TRUE(e.round_trip) << what << "\n" << list_diagnostics(e.diagnostiche);
  // Independently of decompile's own check: the written text compiles to
  // the very bytes.
  const auto secondo = compile_in_memory(e.linea, e.servizio, kLinea, kTreno, with_plan);
  EXPECT_TRUE(secondo.faults.empty()) << what;
  // Each output is compared whole. The plan is an optional value, so == also fails when it is
  // present on one side only.
  EXPECT_TRUE(secondo.file.sim == primo.file.sim) << what << ": .sim differs";
  EXPECT_TRUE(secondo.file.dat == primo.file.dat) << what << ": .dat differs";
  EXPECT_TRUE(secondo.file.linea == primo.file.linea) << what << ": track plan differs";
  return e;
}

// Counts the rows whose text starts with `chiave`, found by searching for "\n" followed by the key
// and resuming one character past each match. For example, "x\nvelocita, 0\nvelocita, 5" with
// "velocita," gives 2. A key on the very first line has no newline before it, so it is not
// counted.
size_t rows_with(const std::string& testo, const std::string& chiave) {
  size_t n = 0;
  for (size_t p = testo.find("\n" + chiave); p != std::string::npos; p = testo.find("\n" + chiave, p + 1)) ++n;
  return n;
}

// Uses the embedded scenario with its track plan, so exactly one diagnostic can be ruled out and
// the rest must be empty.
TEST(Decompile, EmbeddedScenarioRoundTripsWithTheSimplestRows) {
  const SourceTexts src = embedded_sources();
  const auto e = expect_round_trip(src, true, "embedded");
  // Only no-track-plan could warn, and the plan is there.
  EXPECT_TRUE(e.diagnostiche.empty()) << list_diagnostics(e.diagnostiche);
  // One speed row per change: the embedded file repeats 90 at 24,000 m,
  // 100 at 40,000 m and 95 at 86,900 m.
  EXPECT_EQ(rows_with(e.servizio, "velocita,"), rows_with(src.treno, "velocita,") - 3);
  // 24,000 m is one of the three repeated speeds named above, so its row must be gone and not
  // merely moved.
  EXPECT_EQ(e.servizio.find("velocita, 24000,"), std::string::npos);
  // What the compile adds comes back by compiling: no board of the
  // derivation is written as a row, nor any stop point or mark.
  EXPECT_EQ(rows_with(e.servizio, "abbattimento"), 0u) << e.servizio;
  // Every row of the other kinds comes back, one for one.
  for (const char* chiave : {"stazione,", "segnale,", "rallentamento,"}) {
    EXPECT_EQ(rows_with(e.servizio, chiave), rows_with(src.treno, chiave)) << chiave;
  }
  for (const char* chiave : {"montagna,", "cartello_indicatore,", "indicatori_vmax,"}) {
    EXPECT_EQ(rows_with(e.linea, chiave), rows_with(src.linea, chiave)) << chiave;
  }
  // Curves from the heading change: the same class, hand, start and length.
  EXPECT_NE(e.linea.find("\ncurvad4, 800, 150\r\n"), std::string::npos) << e.linea;
  // The expected rows carry both the class digit and the hand letter after "curva", as the heading
  // change is read back.
  EXPECT_NE(e.linea.find("\ncurvas2, 31900, 1500\r\n"), std::string::npos);
  // The chainage rows come back in the form the sort turns into the table.
  EXPECT_NE(e.linea.find("\nprogressiva chilometrica uno, 0, 46000, 1\r\n"), std::string::npos);
  EXPECT_NE(e.linea.find("\nprogressiva chilometrica tre, 49000, -49000, 0\r\n"), std::string::npos);
}

// An author's file as it reads: the section headers in order, the header
// each kind of row stands under, and the kilometre zones by name.
struct AuthorsLayout {
  // Every line starting with '[' in the order met, including repeats, which in_order_within
  // tolerates.
  std::vector<std::string> headers;
  // emplace keeps the first header a kind was seen under, so a later row of the same kind under
  // another header does not change it. Rows before any header record an empty header.
  std::map<std::string, std::string> header_of_kind;  // row kind, digits dropped
  // Keyed by the zone name that follows "progressiva chilometrica ". A second row with the same
  // name replaces the first.
  std::map<std::string, std::vector<std::string>> zones;  // name: its values
};

// Strips spaces and tabs at both ends. A string of only blanks gives "". For example, " a b\t"
// gives "a b".
std::string trimmed(const std::string& t) {
  const size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// Splits on '\n' and drops a trailing '\r', so LF and CRLF texts read alike. It skips empty lines,
// records '[' lines as the current header, and splits every other line on commas into trimmed
// fields.
AuthorsLayout layout_of(const std::string& text) {
  AuthorsLayout out;
  std::string header;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    // When no newline remains, end equals the size, so from moves one past it and the loop stops.
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      header = line;
      out.headers.push_back(line);
      continue;
    }
    std::vector<std::string> fields;
    for (size_t a = 0;;) {
      const size_t b = line.find(',', a);
      fields.push_back(trimmed(line.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    std::string kind;
    // Digits are dropped anywhere in the first field, so "curvad4" becomes "curvad". The prefix
    // rule below then makes every curve row the single kind "curva", so curve classes and hands
    // compare as one kind.
    for (char c : fields[0]) {
      if (c < '0' || c > '9') kind += c;
    }
    kind = trimmed(kind);
    if (kind.rfind("curva", 0) == 0) kind = "curva";
    out.header_of_kind.emplace(kind, header);
    const std::string zona = "progressiva chilometrica ";
    if (fields[0].rfind(zona, 0) == 0) {
      // The zone keeps every field after the name, in order, so both starts and values must come
      // back unchanged.
      out.zones[fields[0].substr(zona.size())] = {fields.begin() + 1, fields.end()};
    }
  }
  return out;
}

// `part`'s elements appear in `whole` in the same order.
bool in_order_within(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t j = 0;
  for (const std::string& x : whole) {
    if (j < part.size() && part[j] == x) ++j;
  }
  return j == part.size();
}

// Puts CRLF after every line, the last included, matching the line endings of the other source
// texts here.
std::string crlf_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The scenarios authors wrote: the exported one, the one `new` hands out,
// and lines with one zone and with two, named as an author names them.
TEST(Decompile, AuthorsScenariosKeepTheirZoneNamesAndSectionOrder) {
  const SourceTexts embedded = embedded_sources();
  // A minimal service with one speed, one adhesion and one station at 2,000 m, shared by the
  // hand-written lines below so only their zones differ.
  const std::string servizio_breve =
      "[generale]\r\n[aderenze]\r\naderenza, 0, 100\r\n[vel_limite]\r\nvelocita, 0, 100\r\n[stazioni]\r\n"
      "stazione, 2000, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n[fine]\r\n";
  const struct {
    const char* nome;
    SourceTexts src;
  } cases[] = {
      {"exported", embedded},
      {"new", {crlf_text(crew::starter_line_description()), crlf_text(crew::starter_service_description())}},
      {"one zone, uno",
       {"[generale]\r\nlunghezza percorso, 12000\r\nprogressiva chilometrica uno, 0, 12000, 0\r\n[fine]\r\n",
        servizio_breve}},
      {"one zone counting down, uno",
       {"[generale]\r\nlunghezza percorso, 12000\r\nprogressiva chilometrica uno, 0, 20000, 1\r\n[fine]\r\n",
        servizio_breve}},
      {"two zones, uno and due",
       {"[generale]\r\nlunghezza percorso, 12000\r\nprogressiva chilometrica uno, 0, 20000, 1\r\n"
        "progressiva chilometrica due, 6000, -6000, 0\r\n[montagne]\r\nmontagna, 2000, 2600, 11\r\n"
        "[indicazioni]\r\ncartello_indicatore, 1950, (GALLERIA)(SASSO   )(m.600   )\r\n[fine]\r\n",
        servizio_breve}},
  };
  for (const auto& c : cases) {
    const auto e = expect_round_trip(c.src, true, c.nome);
    for (const auto& [written, back] : {std::pair{c.src.linea, e.linea}, std::pair{c.src.treno, e.servizio}}) {
      const AuthorsLayout a = layout_of(written);
      const AuthorsLayout b = layout_of(back);
      // Zones must match exactly: the same names with the same values.
      EXPECT_EQ(b.zones, a.zones) << c.nome << "\n" << back;
      // The author's headers must appear in the same order in the output, which may add headers of
      // its own.
      EXPECT_TRUE(in_order_within(a.headers, b.headers)) << c.nome << "\n" << back;
      for (const auto& [kind, header] : b.header_of_kind) {
        const auto it = a.header_of_kind.find(kind);
        if (it == a.header_of_kind.end()) continue;
        EXPECT_EQ(header, it->second) << c.nome << ": " << kind;
      }
    }
  }
}

// Every row the decompile writes is a row of the table of the formats, with
// that row's values: the writer and the readers agree on each keyword.
TEST(Decompile, EveryWrittenRowHasItsKeywordsValuesFromTheFormatsTable) {
  // The embedded scenario gives enough rows of every kind to exercise most keywords.
  const auto e = expect_round_trip(embedded_sources(), true, "embedded");
  size_t rows = 0;
  for (const std::string& text : {e.linea, e.servizio}) {
    for (size_t from = 0; from < text.size();) {
      const size_t end = text.find("\r\n", from);
      const std::string line = text.substr(from, end - from);
      from = end + 2;
      if (line.empty() || line[0] == '[') continue;
      size_t fields = 1;
      // The field count is one more than the number of commas, so the keyword plus its values.
      for (char c : line) fields += c == ',';
      // The keyword is everything before the first comma, or the whole line when there is none.
      const std::string keyword = line.substr(0, line.find(','));
      const auto found = formats::find(keyword);
      // Exactly one format entry per keyword; zero or two would mean the writer and the readers
      // disagree on the name.
      ASSERT_EQ(found.size(), 1u) << line;
      EXPECT_EQ(fields - 1, found[0]->values.size()) << line;
      ++rows;
    }
  }
  // More than 200 rows, so an empty or truncated output cannot pass vacuously.
  EXPECT_GT(rows, 200u);
}

TEST(Decompile, WithoutTrackPlanSaysCurvesAreLostAndRoundTripsTheOtherFiles) {
  // Without the plan, the line file has no source of curve geometry, so one warning is expected
  // and no curve rows.
  const auto e = expect_round_trip(embedded_sources(), false, "embedded without plan");
  ASSERT_EQ(e.diagnostiche.size(), 1u) << list_diagnostics(e.diagnostiche);
  EXPECT_EQ(e.diagnostiche[0].code, "no-track-plan");
  EXPECT_EQ(e.diagnostiche[0].severity, Severity::kWarning);
  EXPECT_NE(e.diagnostiche[0].message.find("curves cannot be recovered"), std::string::npos);
  EXPECT_EQ(rows_with(e.linea, "curva"), 0u);
}

// Every scenario of the generator, with and without the track plan.
class DecompileGenerated : public ::testing::TestWithParam<uint64_t> {};

// Each seed gives one generated scenario, which is checked both with and without its track plan.
TEST_P(DecompileGenerated, CompileDecompileCompileGivesTheSameBytes) {
  const RandomScenario g = generate_scenario(GetParam());
  for (bool with_plan : {true, false}) {
    expect_round_trip({g.linea, g.treno}, with_plan,
                      "seed " + std::to_string(GetParam()) + (with_plan ? " with" : " without") + " plan");
  }
}

// Range excludes its end, so seeds 1 through 160 run, 160 instances in all.
INSTANTIATE_TEST_SUITE_P(Seeds, DecompileGenerated, ::testing::Range<uint64_t>(1, 161));

// Checks the generator's longest route with and without its track plan; the assert first confirms
// the generator gave 1,000,000 m.
TEST(DecompileGenerated, LongestRouteRoundTrips) {
  const RandomScenario g = generate_long_route(1);
  ASSERT_EQ(g.lunghezza, 1'000'000);
  for (bool with_plan : {true, false}) expect_round_trip({g.linea, g.treno}, with_plan, "1,000,000 m");
}

// Small sources whose bytes need more than the plainest rows: each must
// compile cleanly and come back to the same bytes.
struct SourceCase {
  const char* nome;
  const char* linea;     // list rows of the line description
  const char* servizio;  // rows of the service description
  // Defaults to empty, so the cases that give only three strings add nothing to the line's general
  // section.
  const char* generale = "";  // rows of the line's general section
};

const SourceCase kSourceCases[] = {
    {"signal whose sx * 3 + dx passes 9", "", "segnale, 5000, 5, 1, 2, 3, 1, 0, 1, 2, 3, 0\r\n"},
    {"signal whose sx * 3 + dx is far above 9, on either side of 250", "",
     "segnale, 5000, 97, 1,1,1, 0, 0, 1,1,1, 0\r\nsegnale, 6000, 90, 1,1,1, 3, 2, 1,1,1, 0\r\n"
     "segnale, 7000, -97, 1,1,1, 0, 1, 1,1,1, 0\r\n"},
    {"signal whose two nearer approach marks the next signal covered, with marks that its own "
     "two far ones would also fit",
     "", "segnale, 3000, 1, 2,1,0, 0, -960, 2,1,1, 0\r\nsegnale, 3200, 1, 2,5,0, 1, 1, 2,0,0, 0\r\n"},
    {"signal whose far approach marks fit a candidate above dato4's digit, after one below it "
     "fitted the next signal's marks",
     "", "segnale, 600, 1, 2,1,0, 0, 74, 0,0,0, 0\r\nsegnale, 800, 1, 0,5,0, 1, 1, 2,0,0, 0\r\n"},
    {"signal whose two nearer approach marks a later signal covered with marks of another "
     "candidate, its farthest one covered by a signal before it",
     "", "segnale, 1500, 1, 2,1,1, 1, 1, 3,1,1, 0\r\nsegnale, 1705, 2, 4,5,0, 1, 11963, 3,1,10, 0\r\n"
     "segnale, 1200, 1, 1,1,1, 0, 1, 1,1,1, 0\r\n"},
    {"signal whose two middle approach marks a station's stop marks covered, one of them fitting "
     "another candidate, its farthest covered by a later signal",
     "", "segnale, 5000, -1, 1,1,1, 0, 1, 1,1,1, 0\r\nsegnale, 4700, 1, 1,1,1, 0, 1, 1,1,1, 0\r\n"
     "stazione, 4750, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n"},
    {"signal tempo 1 .. 100 and above 255, and one stored as 100",
     "", "segnale, 5000, 2, 1,1,1, 0, 1, 1,1,1, 50\r\nsegnale, 6000, 2, 1,1,1, 0, 1, 1,1,1, 300\r\n"
     "segnale, 7000, 2, 1,1,1, 0, 1, 1,1,1, 356\r\n"},
    {"signals so near the start that approach marks of both would fall before cell 0", "",
     "segnale, 50, 1, 1,1,1, 0, 1, 1,1,1, 0\r\nsegnale, 150, 1, 1,1,1, 0, 1, 1,1,1, 0\r\n"},
    {"tunnel of kind 2 three cells after another", "montagna, 1000, 2000, 1\r\nmontagna, 2174, 3000, 12\r\n", ""},
    {"tunnel right after one the compile turned into kind 3",
     "montagna, 1000, 2000, 1\r\nmontagna, 3000, 8000, 2\r\nmontagna, 2100, 3000, 1\r\n", ""},
    {"tunnels 150 m apart become kind 3", "montagna, 1000, 2000, 11\r\nmontagna, 2150, 3000, 2\r\n", ""},
    {"stations of every stop-area form", "",
     "stazione, 2000, 4, 400, 0, 0, 1, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n"
     "stazione, 4000, 5, 300, 1, 1, 1, 1,2,3, 4,5,6, 7, 7, 5, 30, B\r\n"
     "stazione, 6000, 7, 200, 0, 0, 1, 0,0,0, 0,0,0, 0, 7,10, 0, C\r\n"
     "stazione, 8000, 30, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 0, 0, 0, D\r\n"},
    {"speed boards the derivation does not place", "",
     "rallentamento, 10000, 60, 1000, 0, 1, 0\r\nabbattimento, 15000, 0\r\n"
     "abbattimento, 15500, 180\r\nabbattimento, 16000, 200\r\n"},
    {"speed boards whose speed does not fit 16 bits", "",
     "abbattimento, 15000, 2147483647\r\nabbattimento, 16000, 32768\r\nabbattimento, 17000, 65536\r\n"},
    {"slow-down within 1500 m of the start", "", "rallentamento, 1500, 30, 200, 1, 1, 30\r\n"},
    {"slow-downs between two multiples of 50 m, their advance marks a cell further back", "",
     "rallentamento, 3025, 60, 500, 0, 1, 3\r\nrallentamento, 9049, 40, 300, 1, 1, 0\r\n"
     "rallentamento, 12825, 50, 99, 1, 1, 0\r\nrallentamento, 15025, 50, 0, 1, 1, 0\r\n"},
    {"slow-downs whose d_v keeps no low bits yet numbers the advance marks, at and between multiples of 50 m", "",
     "rallentamento, 5000, 60, 500, 0, 1, 65536\r\nrallentamento, 9025, 40, 300, 1, 1, 65536\r\n"},
    {"slow-down whose first advance mark a speed board recorded after it covered", "",
     "rallentamento, 1825, 2, 2, 4, 1, 0\r\nabbattimento, 650, -70\r\n"},
    {"slow-downs of negative length, their ends before their starts", "",
     "rallentamento, 5000, 60, -500, 0, 1, 2\r\nrallentamento, 9000, 40, -3000, 1, 1, 0\r\n"},
    {"two slow-downs whose advance marks would share cells, the first with them", "",
     "rallentamento, 3600, 60, 500, 0, 1, 0\r\nrallentamento, 3625, 60, 500, 0, 0, 0\r\n"},
    {"two slow-downs whose advance marks would share cells, the one 25 m on with them, unnumbered", "",
     "rallentamento, 3625, 60, 500, 0, 1, 0\r\nrallentamento, 3600, 60, 500, 0, 0, 40\r\n"},
    {"station approach mark over a signal's", "",
     "segnale, 3000, 1, 1,1,1, 0, 1, 1,1,1, 0\r\nstazione, 3000, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n"},
    {"chainage zones whose lower starts tie", "", "",
     "progressiva chilometrica uno, 2000, 100, 0\r\nprogressiva chilometrica due, 2000, 200, 1\r\n"
     "progressiva chilometrica tre, 10000, -10000, 0\r\n"},
    {"gradient rows at the last position a row may have", "pendenza, 26900, 3\r\npendenza, 26900, 4\r\n", ""},
    {"text boards with commas, edge blanks and none", 
     "cartello_indicatore, 1000, \" (A, B) \"\r\ncartello_indicatore, 2000,\r\n", ""},
};

// Every case shares a 20,000 m line and a service with speed 100 and adhesion 100 from 0 m. Only
// the rows of the case differ.
TEST(Decompile, SourcesThatNeedMoreThanThePlainestRowsComeBack) {
  for (const SourceCase& c : kSourceCases) {
    // `generale` goes after the route length and before [liste]; only the chainage case fills it.
    const std::string linea = std::string("[generale]\r\nlunghezza percorso, 20000\r\n") + c.generale +
                              "[liste]\r\n" + c.linea + "[fine]\r\n";
    const std::string servizio =
        std::string("[generale]\r\nvelocita, 0, 100\r\naderenza, 0, 100\r\n") + c.servizio + "[fine]\r\n";
    expect_round_trip({linea, servizio}, true, c.nome);
  }
}

// Bytes changed after the compile: the decompile writes the nearest sources,
// names what they cannot produce, and does not claim a round trip.
struct Damage {
  // The name printed with any failure of this damage case.
  const char* nome;
  // Edits a copy of the compiled files in place; each damage is applied to a fresh copy.
  void (*applica)(binary_files&);
  const char* atteso;  // a piece of one warning
};

// Overwrites one byte. The caller keeps `at` below s.size(), since operator[] does no bounds
// check.
void put_u8(std::string& s, size_t at, uint8_t v) { s[at] = static_cast<char>(v); }

// Cell 851 holds the embedded scenario's signal at 42,500 m; its approach
// marks are on cells 849, 847, 845, 843.
constexpr size_t kCellaSegnale = 851;

const Damage kDamages[] = {
    {"object code no row places", [](binary_files& f) { put_u8(f.dat, 602 * layout::dat_cella, 9); },
     "cell 602 (km 15+900, 30100 m) cannot be produced: tipo 9 in the file, 0 from the sources"},
    {"object code no row places, named by the rows' reading too",
     [](binary_files& f) { put_u8(f.dat, 602 * layout::dat_cella, 9); },
     "cell 602: object code 9 is placed by no source row"},
    {"approach mark of a signal",
     [](binary_files& f) { put_u8(f.dat, (kCellaSegnale - 2) * layout::dat_cella + 10, 77); },
     "cell 849"},
    {"integrity code of the table",
     [](binary_files& f) {
       // Row 85's orario is the last 4 bytes before row 86 (row 86: 34 + 9 bytes).
       const size_t at = f.sim.size() - (34 + 9) - 4;
       // Adds one to the byte; the uint8_t cast wraps 255 to 0, so the byte always changes.
       put_u8(f.sim, at, static_cast<uint8_t>(f.sim[at] + 1));
     },
     "row 85 (line and header row) cannot be produced: orario"},
    {"slow-down end without its start",
     [](binary_files& f) { put_u8(f.dat, 602 * layout::dat_cella, 2); },
     "cell 602: a slow-down end without a start cannot be produced"},
    {"a point of the track plan",
     [](binary_files& f) {
       // Point 5000's first coordinate: tag, then 8 bytes of the double.
       const size_t at = 4 + 4 + 10 * (5000 - 2) + 2 + 3;
       // The sum above evaluates to 49,993. Flipping bit 0x10 always changes the byte. value()
       // needs the plan, which the compile below is asked to write.
       put_u8(f.linea.value(), at, static_cast<uint8_t>((*f.linea)[at] ^ 0x10));
     },
     "track plan points 5000 .. 5000 cannot be produced"},
    {"a stretch of cells, named once",
     [](binary_files& f) {
       // Writes tempo 7 into ten consecutive cells, 720 through 729. The warning must name them as
       // one range rather than ten times.
       for (size_t c = 720; c <= 729; ++c) put_u8(f.dat, c * layout::dat_cella + layout::dat_tempo, 7);
     },
     "cells 720 .. 729 (km 10+000 .. 9+550, 36000 .. 36450 m) cannot be produced: tempo 7 in the file, 0 from the sources"},
    {"route length against the cells",
     [](binary_files& f) { f.dat.resize(f.dat.size() - 20 * layout::dat_cella); },
     "route length 88000 m does not give the route file's 1881 cells"},
};

// Compiles once with the track plan; each damage then works on its own copy, so damages never add
// up.
TEST(Decompile, DamagedFilesNameWhatCannotBeProducedAndClaimNothing) {
  const SourceTexts src = embedded_sources();
  const auto buono = compile_in_memory(src.linea, src.treno, kLinea, kTreno, true);
  ASSERT_TRUE(buono.written);
  for (const Damage& d : kDamages) {
    binary_files f = buono.file;
    d.applica(f);
    const auto e = decompile(f, kLinea, kTreno);
    // The layout still fits after these edits, so decoding succeeds; only the round trip must
    // fail.
    EXPECT_TRUE(e.decoded) << d.nome;
    EXPECT_FALSE(e.round_trip) << d.nome;
    EXPECT_FALSE(e.linea.empty()) << d.nome << ": the nearest sources are still written";
    bool trovato = false;
    for (const auto& x : e.diagnostiche) {
      // Every diagnostic of a damaged but well-formed file must be a warning; an error is kept for
      // files that do not fit the layout.
      EXPECT_EQ(x.severity, Severity::kWarning) << d.nome;
      // The warning named by the case may appear anywhere among the diagnostics.
      trovato = trovato || x.message.find(d.atteso) != std::string::npos;
    }
    EXPECT_TRUE(trovato) << d.nome << ": no warning names \"" << d.atteso << "\"\n"
                         << list_diagnostics(e.diagnostiche);
  }
}

// Each field of a cell, differing alone between the file and the compile of
// the written sources, is named in the comparison's warning: a field the
// comparison skipped would let a damaged file pass as a round trip.
TEST(Decompile, EachCellFieldThatDiffersIsNamedAtItsCell) {
  // Pairs each cell field's name with a change that sets only that field to 1.
  struct Field {
    const char* nome;
    void (*cambia)(cella&);
  };
  const Field kFields[] = {
      {"tipo", [](cella& c) { c.tipo = 1; }},
      {"dato1", [](cella& c) { c.dato1 = 1; }},
      {"dato2", [](cella& c) { c.dato2 = 1; }},
      {"dato3", [](cella& c) { c.dato3 = 1; }},
      {"dato4", [](cella& c) { c.dato4 = 1; }},
      {"tempo", [](cella& c) { c.tempo = 1; }},
      {"avvicinamento", [](cella& c) { c.avvicinamento = 1; }},
      {"galleria", [](cella& c) { c.galleria = 1; }},
      {"velocita", [](cella& c) { c.velocita = 1; }},
      {"pendenza", [](cella& c) { c.pendenza = 1; }},
      {"aderenza", [](cella& c) { c.aderenza = 1; }},
  };
  // A table with every record value-initialized. The cells alone differ between the two sides.
  const std::array<record_sim, righe_tabella_sim> tabella{};
  for (const Field& f : kFields) {
    // Four value-initialized cells. The expected message reads each field as 0 in the file.
    const std::vector<cella> dal_file(4);
    std::vector<cella> dalle_sorgenti = dal_file;
    // Only cell 2 differs, so exactly one diagnostic naming "cell 2" is expected.
    f.cambia(dalle_sorgenti[2]);
    Diagnostics d;
    roundtrip::detail::compare_cells(dal_file, dalle_sorgenti, tabella, "x.dat", &d);
    ASSERT_EQ(d.size(), 1u) << f.nome << "\n" << list_diagnostics(d);
    EXPECT_EQ(d[0].code, "decompile-mismatch");
    EXPECT_NE(d[0].message.find("cell 2 "), std::string::npos) << d[0].message;
    EXPECT_NE(d[0].message.find(std::string(f.nome) + " 0 in the file, 1 from the sources"), std::string::npos)
        << f.nome << ": " << d[0].message;
  }
}

// Rows that cover what an earlier row placed compile cleanly, but one row per
// object cannot give them back: the decompile names the cell and claims no
// round trip, and the property leaves such sources out.
struct Covering {
  // The name printed with any failure of this case.
  const char* nome;
  const char* linea;
  const char* servizio;
  const char* atteso;
};

// Each case is a set of rows where a later row overwrites cells an earlier one placed. These
// compile without faults, yet no single row per object can give the same bytes back.
const Covering kCoverings[] = {
    {"a tunnel over another tunnel's markers", "montagna, 3100, 3300, 11\r\nmontagna, 1300, 6400, 1\r\n", "",
     "tunnel markers out of step with the tunnel from 1300 m"},
    {"tunnels of two kinds side by side, apart only by a row that marks nothing",
     "montagna, 1000, 2000, 1\r\nmontagna, 5000, 10, 0\r\nmontagna, 2000, 3000, 2\r\n", "",
     "cell 40: a tunnel of kind 2 that starts 0 m after the previous one ends"},
    {"a stop point over a signal", "",
     "segnale, 3000, 1, 1,2,3, 0, 1, 1,2,3, 0\r\n"
     "stazione, 2900, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n",
     "cell 61: a station's stop point over the values of an earlier object"},
    {"a stop point over a slow-down's warning board", "",
     "rallentamento, 4500, 85, 450, 0, 0, 0\r\n"
     "stazione, 3200, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n",
     "cell 67: a station's stop point over the warning board or an advance mark of the slow-down at 4500 m"},
    {"a stop point over one of a slow-down's advance marks", "",
     "rallentamento, 4500, 85, 450, 0, 1, 0\r\n"
     "stazione, 3150, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n",
     "cell 66: a station's stop point over the warning board or an advance mark of the slow-down at 4500 m"},
    {"a stop point over a text board", "cartello_indicatore, 3000, (X)\r\n",
     "stazione, 2900, 4, 400, 0, 0, 0, 0,0,0, 0,0,0, 0, 7, 0, 0, A\r\n",
     "row 80: a board text that no text board names"},
};

TEST(Decompile, RowsThatCoverEachOtherAreNamedNotWrittenBack) {
  for (const Covering& k : kCoverings) {
    // The same 20,000 m frame as the source cases, but the service has no adhesion row.
    const std::string linea =
        std::string("[generale]\r\nlunghezza percorso, 20000\r\n[liste]\r\n") + k.linea + "[fine]\r\n";
    const std::string servizio = std::string("[generale]\r\nvelocita, 0, 100\r\n") + k.servizio + "[fine]\r\n";
    const auto c = compile_in_memory(linea, servizio, kLinea, kTreno, true);
    // The message operand is evaluated only when the assertion fails, so faults[0] is read only
    // when a fault exists.
    ASSERT_TRUE(c.faults.empty()) << k.nome << ": " << c.faults[0];
    const auto e = decompile(c.file, kLinea, kTreno);
    EXPECT_FALSE(e.round_trip) << k.nome;
    bool nominato = false;
    for (const auto& d : e.diagnostiche) {
      // Both the code and the message must match; a mismatch warning alone does not count.
      nominato = nominato || (d.code == "decompile-unsupported" && d.message.find(k.atteso) != std::string::npos);
    }
    EXPECT_TRUE(nominato) << k.nome << "\n" << list_diagnostics(e.diagnostiche);
    // An empty result means the property raises no complaint, so these sources are left out of it.
    EXPECT_EQ(roundtrip::check_round_trip(linea, servizio, true), "") << k.nome;
  }
}

// Compiles without a plan, so only the cut .sim can make the files unreadable.
TEST(Decompile, FilesThatDoNotFitTheLayoutAreRefusedWithTheOffset) {
  const SourceTexts src = embedded_sources();
  binary_files f = compile_in_memory(src.linea, src.treno, kLinea, kTreno, false).file;
  // Cutting the .sim to 100 bytes leaves it too short for its layout, so decoding must stop with
  // an error.
  f.sim.resize(100);
  const auto e = decompile(f, kLinea, kTreno);
  EXPECT_FALSE(e.decoded);
  EXPECT_FALSE(e.round_trip);
  ASSERT_FALSE(e.diagnostiche.empty());
  EXPECT_EQ(e.diagnostiche[0].severity, Severity::kError);
  // The error must give the byte offset where the layout stopped fitting.
  EXPECT_NE(e.diagnostiche[0].message.find("at byte"), std::string::npos);
}

TEST(Decompile, PropertyHoldsForCleanSourcesAndIsSilentForFaultyOnes) {
  const SourceTexts src = embedded_sources();
  // Clean sources must round trip, which the empty result reports.
  EXPECT_EQ(roundtrip::check_round_trip(src.linea, src.treno, true), "");
  // A compile with faults makes no claim either way.
  EXPECT_EQ(roundtrip::check_round_trip("[generale]\r\n", src.treno, true), "");
}

// The command: files on disk, status, messages, and the written sources
// compiled again by the compile command.
class DecompileCommand : public ::testing::Test {
 protected:
  // Puts only the two source texts into bin; the compiled files exist only after a test runs
  // compila.
  void SetUp() override {
    const SourceTexts src = embedded_sources();
    write_file(bin.file(nomi::linea_txt(kLinea)), src.linea);
    write_file(bin.file(nomi::treno_txt(kLinea, kTreno)), src.treno);
  }
  // Runs the tool's compile command from `dir` into `out`, adding --no-track-plan when the plan is
  // not wanted.
  ProcessResult compila(const std::string& dir, const std::string& out, bool with_plan) {
    std::vector<std::string> a{"compile", "--dir", dir, "--line", kLinea, "--train", kTreno, "--out", out};
    if (!with_plan) a.push_back("--no-track-plan");
    return run_program("scenario-tool", a);
  }
  ProcessResult decompila_in(const std::string& out) {
    return run_program("scenario-tool",
                       {"decompile", "--dir", bin.path(), "--line", kLinea, "--train", kTreno, "--out", out});
  }
  TempDir bin, src, rifatto;
};

TEST_F(DecompileCommand, WritesSourcesThatCompileToTheSameFiles) {
  // The pass with the plan runs first, and its plan file stays in bin unless it is removed.
  for (bool with_plan : {true, false}) {
    ASSERT_EQ(compila(bin.path(), bin.path(), with_plan).status, 0);
    if (!with_plan) std::remove(bin.file(nomi::linea_dat(kLinea)).c_str());
    const auto r = decompila_in(src.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("round trip checked"), std::string::npos) << r.err;
    // The no-track-plan warning must appear exactly when the plan is absent.
    EXPECT_EQ(r.err.find("no-track-plan") != std::string::npos, !with_plan) << r.err;
    ASSERT_EQ(compila(src.path(), rifatto.path(), with_plan).status, 0);
    // The recompiled .sim and .dat must equal the originals byte for byte.
    for (const std::string& n : {nomi::sim(kLinea, kTreno), nomi::dat(kLinea, kTreno)}) {
      EXPECT_TRUE(read_file(rifatto.file(n)) == read_file(bin.file(n))) << n;
    }
    // The plan file is compared only in the pass that wrote one.
    if (with_plan) {
      EXPECT_TRUE(read_file(rifatto.file(nomi::linea_dat(kLinea))) ==
                  read_file(bin.file(nomi::linea_dat(kLinea))));
    }
  }
}

TEST_F(DecompileCommand, HandEditedFileIsNamedAndTheStatusSaysSo) {
  ASSERT_EQ(compila(bin.path(), bin.path(), true).status, 0);
  std::string dat = read_file(bin.file(nomi::dat(kLinea, kTreno)));
  // The same one-byte edit as the first damage case, so the same cell 602 message is expected on
  // stderr.
  dat[602 * layout::dat_cella] = 9;
  write_file(bin.file(nomi::dat(kLinea, kTreno)), dat);
  const auto r = decompila_in(src.path());
  // Status 2 reports sources written whose round trip failed; the line source must still exist.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("round trip checked"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: cell 602 (km 15+900, 30100 m) cannot be produced"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[decompile-mismatch]"), std::string::npos);
  EXPECT_NE(r.err.find("do NOT compile to the same bytes"), std::string::npos);
  EXPECT_TRUE(file_exists(src.file(nomi::linea_txt(kLinea))));
}

TEST_F(DecompileCommand, MissingFilesAndBadUsage) {
  EXPECT_EQ(decompila_in(src.path()).status, 3);
  // Leaving out --line, --train and --out is a usage error with status 64.
  EXPECT_EQ(run_program("scenario-tool", {"decompile", "--dir", bin.path()}).status, 64);
}

}  // namespace
}  // namespace scenario::testing
