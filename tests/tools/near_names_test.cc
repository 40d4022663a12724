// A source missing under the name the options give, with a file of a near
// name beside it: the note names that file and how to read it.
#include "near_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/faults.h"
#include "model/model.h"

namespace scenario::testing {
namespace {

// The folder listing handed to note_near_names in place of reading "dir"; each entry is a near
// name for one or more cases below, beside files that are not sources (the train sheet and the
// .sim).
const std::vector<std::string> kFolder = {
    "Borgo_linea.txt", "Borgo_Reg 27594-.txt", "Borgo_Reg 27594_scheda_treno.txt", "Borgo_Reg 27594.sim",
    "Valle_R1.txt",    "Colle_linea.txt",      "Colle_Diretto-.txt",               "Monte-linea.txt",
};

// One row of the parameterised table; name is both the printed case and the generated test name.
struct near_case {
  const char* name;
  const char* line;
  const char* train;
  bool line_missing;     // the line description is the missing file, else the service one
  const char* expected;  // the note's message; "" when none is added
};

// Lets gtest print a failing case by its name rather than as the struct's raw bytes.
void PrintTo(const near_case& c, std::ostream* os) { *os << c.name; }

class NearNames : public ::testing::TestWithParam<near_case> {};

TEST_P(NearNames, TheNoteNamesTheFileAndHowToReadIt) {
  const near_case& c = GetParam();
  const std::string folder = "dir";
  // The missing path follows the two patterns the cases use: "<line>_linea.txt" for the line
  // description, "<line>_<train>-.txt" for the service one, so Valle with R1 gives
  // "dir/Valle_R1-.txt".
  const std::string missing = c.line_missing ? "dir/" + std::string(c.line) + "_linea.txt"
                                             : "dir/" + std::string(c.line) + "_" + c.train + "-.txt";
  // The fault code follows the missing file, linea_mancante for the line and lettura_fallita for
  // the service, always at row 0, column 0 with the same message.
  Diagnostics d = {diagnostica_errore(c.line_missing ? errori::linea_mancante : errori::lettura_fallita,
                                      std::nullopt, {missing, 0, 0}, "does not exist")};
  tool::note_near_names(d, folder, c.line, c.train, kFolder);
  // An empty expected message means the note must add nothing to related.
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(d[0].related.empty()) << d[0].related[0].message;
    return;
  }
  // ASSERT stops the test here, so related[0] is read only when exactly one note was added.
  ASSERT_EQ(d[0].related.size(), 1u);
  EXPECT_EQ(d[0].related[0].message, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, NearNames,
    ::testing::Values(
        near_case{"line_in_another_case", "borgo", "Reg 27594", true,
                  "did you mean Borgo_linea.txt? It is in the folder; --line Borgo reads it"},
        near_case{"train_in_another_case", "Borgo", "reg 27594", false,
                  "did you mean Borgo_Reg 27594-.txt? It is in the folder; --train \"Reg 27594\" reads it"},
        near_case{"train_one_letter_off", "Borgo", "Reg 27549", false,
                  "did you mean Borgo_Reg 27594-.txt? It is in the folder; --train \"Reg 27594\" reads it"},
        near_case{"service_saved_without_the_dash", "Valle", "R1", false,
                  "did you mean Valle_R1.txt? It is in the folder; the service description must be named "
                  "Valle_R1-.txt"},
        near_case{"line_saved_with_a_dash", "Monte", "X", true,
                  "did you mean Monte-linea.txt? It is in the folder; the line description must be named "
                  "Monte_linea.txt"},
        near_case{"line_and_train_of_another_pair", "colle", "Diretto", false,
                  "did you mean Colle_Diretto-.txt? It is in the folder; --line Colle --train Diretto reads it"},
        near_case{"nothing_near", "Pianura", "Lento", false, ""},
        near_case{"documents_and_binaries_are_not_sources", "Borgo", "Reg 27594x", false,
                  "did you mean Borgo_Reg 27594-.txt? It is in the folder; --train \"Reg 27594\" reads it"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the diagnostic that says a source is missing gets the note.
TEST(NearNames, OtherDiagnosticsAreLeftAlone) {
  // Same code as the service cases and a path with near names beside it, but at row 4, column 1
  // with another message; the note must not be added.
  Diagnostics d = {diagnostica_errore(errori::lettura_fallita, std::nullopt, {"dir/Borgo_reg 27594-.txt", 4, 1}, "x")};
  tool::note_near_names(d, "dir", "Borgo", "reg 27594", kFolder);
  EXPECT_TRUE(d[0].related.empty());
}

}  // namespace
}  // namespace scenario::testing
