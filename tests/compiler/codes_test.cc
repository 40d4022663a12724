/*
 * Checks codice_gara_og and codice_gara_st, two codes over a 25-character window: the train name,
 * then the line name, then a fixed filler text, with capitals lower-cased. The og code is the
 * plain sum of the character codes. The st code weights each one by its 1-based place, so only st
 * notices characters trading places. Hand-written code arrays are summed at compile time to give
 * the expected values, and a parameterised suite checks pairs of inputs that must give equal
 * codes.
 */
#include "compiler/codes.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "model/model.h"

namespace scenario {
namespace {

// "reg 27594" then "borgo varnello_c": the first 25 characters of the working
// text of the embedded scenario, as character codes written out by hand.
constexpr std::array<int32_t, 25> kCodiciScenario = {
    114, 101, 103, 32,  50,  55,  53,  57,  52,   // r e g _ 2 7 5 9 4
    98,  111, 114, 103, 111, 32,                  // b o r g o _
    118, 97,  114, 110, 101, 108, 108, 111, 95,   // v a r n e l l o _
    99};                                          // c

// Plain sum of the 25 codes, which is the og code for that window.
constexpr int32_t somma(const std::array<int32_t, 25>& c) {
  int32_t t = 0;
  for (int32_t v : c) t += v;
  return t;
}

// Weights element i by i + 1, so the first character counts once and the 25th counts 25 times.
constexpr int32_t somma_pesata(const std::array<int32_t, 25>& c) {
  int32_t t = 0;
  for (size_t i = 0; i < c.size(); ++i) t += c[i] * static_cast<int32_t>(i + 1);
  return t;
}

// Run at compile time, so the hand-typed array and the literals in EmbeddedScenarioNames cannot
// drift apart.
static_assert(somma(kCodiciScenario) == 2247);
static_assert(somma_pesata(kCodiciScenario) == 31221);

TEST(IntegrityCodes, EmbeddedScenarioNames) {
  // The two names come to 30 characters, so only the first 25, lower-cased, enter the codes.
  EXPECT_EQ(codice_gara_og("Reg 27594", "Borgo Varnello_Calmea"), 2247);
  EXPECT_EQ(codice_gara_st("Reg 27594", "Borgo Varnello_Calmea"), 31221);
}

TEST(IntegrityCodes, ReadFromRowsEightySixAndEightyFive) {
  stato_compilazione s;
  // The state overload takes the names from these two table rows; nome_treno and nome_linea hold
  // other text to show they are not read.
  s.tabella_sim[riga_ripetizione].testo = "Reg 27594";
  s.tabella_sim[riga_linea].testo = "Borgo Varnello_Calmea";
  s.nome_treno = "ignored";
  s.nome_linea = "ignored";
  EXPECT_EQ(codice_gara_og(s), 2247);
  EXPECT_EQ(codice_gara_st(s), 31221);
}

TEST(IntegrityCodes, ShortNamesAreFilledFromTheFillerText) {
  // "ab" then the first 23 characters of "mmnnppqqrrssttuuvvzzmmnnpp".
  constexpr std::array<int32_t, 25> codici = {97,  98,  109, 109, 110, 110, 112, 112, 113,
                                              113, 114, 114, 115, 115, 116, 116, 117, 117,
                                              118, 118, 122, 122, 109, 109, 110};
  // "A" and "b" give "ab" once folded, and the other 23 places come from the filler.
  EXPECT_EQ(codice_gara_og("A", "b"), somma(codici));
  EXPECT_EQ(codice_gara_st("A", "b"), somma_pesata(codici));
  // Empty names take all 25 places from the filler, so a train name that spells those 25
  // characters leaves no room for the line name "x".
  EXPECT_EQ(codice_gara_og("", ""), codice_gara_og("mmnnppqqrrssttuuvvzzmmnnp", "x"));
}

struct equal_pair {
  const char* nome;
  const char* treno_a;
  const char* linea_a;
  const char* treno_b;
  const char* linea_b;
};

void PrintTo(const equal_pair& c, std::ostream* os) { *os << c.nome; }

class EqualIntegrityCodes : public ::testing::TestWithParam<equal_pair> {};

TEST_P(EqualIntegrityCodes, GiveTheSameCodes) {
  const auto& k = GetParam();
  EXPECT_EQ(codice_gara_og(k.treno_a, k.linea_a), codice_gara_og(k.treno_b, k.linea_b));
  EXPECT_EQ(codice_gara_st(k.treno_a, k.linea_a), codice_gara_st(k.treno_b, k.linea_b));
}

INSTANTIATE_TEST_SUITE_P(
    IntegrityCodes, EqualIntegrityCodes,
    ::testing::Values(
        equal_pair{"upper_case", "REG 27594", "BORGO VARNELLO_CALMEA", "reg 27594",
                      "borgo varnello_calmea"},
        equal_pair{"mixed_case", "rEg 27594", "bOrGo VaRnElLo_CaLmEa", "Reg 27594",
                      "Borgo Varnello_Calmea"},
        equal_pair{"accented_capital", "\xC0", "", "\xE0", ""},
        equal_pair{"line_name_beyond_25", "Reg 27594", "Borgo Varnello_Cxxxxxxxxxxx",
                      "Reg 27594", "Borgo Varnello_C"},
        equal_pair{"train_name_beyond_25", "abcdefghijklmnopqrstuvwxyZZZ", "Calmea",
                      "abcdefghijklmnopqrstuvwxy", ""},
        equal_pair{"filler_beyond_25", "abcdefghijklmnopqrstuvwx", "", "abcdefghijklmnopqrstuvwx",
                      "m"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Lower case at the edges of the two ranges of capitals: A-Z and the
// accented capitals 0xC0-0xDE, where 0xD7 (the multiplication sign) is no
// letter. Each byte as a one-character train name, against "a" in its place.
TEST(IntegrityCodes, LowerCaseFoldsExactlyTheCapitals) {
  const struct {
    unsigned char byte, folded;
  } cases[] = {{'@', '@'},   {'A', 'a'},   {'Z', 'z'},   {'[', '['},   {'a', 'a'},
               {0xBF, 0xBF}, {0xC0, 0xE0}, {0xD6, 0xF6}, {0xD7, 0xD7}, {0xD8, 0xF8},
               {0xDE, 0xFE}, {0xDF, 0xDF}, {0xE0, 0xE0}, {0xFE, 0xFE}};
  // Every one-character name is padded with the same filler, so only place 1 differs from "a".
  // With weight 1 both codes move by folded - 'a': 'A' gives 0, and 0xD7 gives 0xD7 - 'a'.
  const int32_t og_a = codice_gara_og("a", ""), st_a = codice_gara_st("a", "");
  for (const auto& c : cases) {
    const std::string nome(1, static_cast<char>(c.byte));
    EXPECT_EQ(codice_gara_og(nome, "") - og_a, c.folded - 'a') << int{c.byte};
    EXPECT_EQ(codice_gara_st(nome, "") - st_a, c.folded - 'a') << int{c.byte};
  }
}

TEST(IntegrityCodes, TrainNameComesFirst) {
  // With the names swapped, a different 25 characters fill the window, so both codes differ from
  // 2247 and 31221.
  EXPECT_EQ(codice_gara_og("Borgo Varnello_Calmea", "Reg 27594"), 2492);
  EXPECT_EQ(codice_gara_st("Borgo Varnello_Calmea", "Reg 27594"), 31747);
}

TEST(IntegrityCodes, SwappingTwoCharactersChangesOnlyTheWeightedCode) {
  EXPECT_EQ(codice_gara_og("Reg 27594", "Borgo"), codice_gara_og("Reg 27954", "Borgo"));
  // '5' and '9' stand in places 7 and 8 of "Reg 27594". The plain sum is unchanged, and the
  // weighted difference is -4·7 + 4·8 = 4.
  EXPECT_EQ(codice_gara_st("Reg 27594", "Borgo") - codice_gara_st("Reg 27954", "Borgo"),
            ('5' - '9') * 7 + ('9' - '5') * 8);
}

TEST(IntegrityCodes, HighestBytesStayInRange) {
  const std::string alti(25, '\xFF');
  // 25 × 255 = 6375 and 255 × 325 = 82875, so 0xFF counts as 255, not -1, and the weighted sum
  // fits easily in int32_t.
  EXPECT_EQ(codice_gara_og(alti, ""), 6375);
  EXPECT_EQ(codice_gara_st(alti, ""), 82875);
}

}  // namespace
}  // namespace scenario
