/*
 * Tests progressive_ordina, which reorders the start, offset and flag values of table rows 81, 82
 * and 83. Also tests progressive_ordinate and progressive_da_scrivere, which sort chainage rows
 * and give back rows that sort to a given result. Each parameterized case writes three rows with
 * scrivi, runs the sort on a fresh stato_compilazione and compares the rows read back. The other
 * tests check that only those three fields move, that a flag of 1 adds 100 on every call, and that
 * sorting and its inverse round-trip.
 */
#include "compiler/chainage_sort.h"

#include <array>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "model/model.h"

namespace scenario {
namespace {

// start, offset, flag of one chainage row.
using terna = std::tuple<int32_t, int32_t, int32_t>;
using righe = std::array<terna, 3>;  // rows 81, 82, 83

// These are the table rows the three chainage rows occupy: index j of a righe value is row
// kRighe[j].
constexpr std::array<int, 3> kRighe = {81, 82, 83};

// Each triple is stored with its start in inizio, its offset in fine and its flag in progressiva.
// read_sources reads them back in the same order.
void scrivi(stato_compilazione& s, const righe& r) {
  for (size_t j = 0; j < 3; ++j) {
    record_sim& row = s.tabella_sim[static_cast<size_t>(kRighe[j])];
    std::tie(row.inizio, row.fine, row.progressiva) = r[j];
  }
}

// Only those three fields of rows 81 to 83 are read, so a case compares nothing else in the table.
righe read_sources(const stato_compilazione& s) {
  righe r;
  for (size_t j = 0; j < 3; ++j) {
    const record_sim& row = s.tabella_sim[static_cast<size_t>(kRighe[j])];
    r[j] = {row.inizio, row.fine, row.progressiva};
  }
  return r;
}

struct sort_case {
  const char* nome;
  righe prima;
  righe dopo;
};

// Lets gtest name a failing case by its nome instead of dumping its bytes.
void PrintTo(const sort_case& c, std::ostream* os) { *os << c.nome; }

class ChainageSort : public ::testing::TestWithParam<sort_case> {};

TEST_P(ChainageSort, OrdersByStartAndAdjustsFlaggedOffsets) {
  stato_compilazione s;
  scrivi(s, GetParam().prima);
  progressive_ordina(s);
  EXPECT_EQ(read_sources(s), GetParam().dopo);
}

// Rows are expected sorted by start, greatest first, with equal starts putting the higher-numbered
// row first. Where no start is set, or the starts sum to zero, rows with a positive offset lead,
// the later row first. With no start and no positive offset, every value is cleared, flags
// included. A flag of 1 adds 100 to its own row's offset wherever that row lands, for example
// 46000 becomes 46100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainageSort,
    ::testing::Values(
        sort_case{"embedded_line_keeps_order",
                         {{{49000, -49000, 0}, {46000, -46000, 0}, {0, 46000, 1}}},
                         {{{49000, -49000, 0}, {46000, -46000, 0}, {0, 46100, 1}}}},
        sort_case{"ascending_starts_reversed",
                         {{{0, 1, 0}, {46000, 2, 0}, {49000, 3, 0}}},
                         {{{49000, 3, 0}, {46000, 2, 0}, {0, 1, 0}}}},
        sort_case{"equal_lower_starts_put_row_83_before_82",
                         {{{5000, 1, 0}, {1000, 2, 0}, {1000, 3, 0}}},
                         {{{5000, 1, 0}, {1000, 3, 0}, {1000, 2, 0}}}},
        sort_case{"equal_lower_starts_put_row_83_before_81",
                         {{{1000, 1, 0}, {5000, 2, 0}, {1000, 3, 0}}},
                         {{{5000, 2, 0}, {1000, 3, 0}, {1000, 1, 0}}}},
        sort_case{"equal_lower_starts_put_row_82_before_81",
                         {{{1000, 1, 0}, {1000, 2, 0}, {5000, 3, 0}}},
                         {{{5000, 3, 0}, {1000, 2, 0}, {1000, 1, 0}}}},
        sort_case{"flag_follows_its_row",
                         {{{0, 10, 1}, {5000, 20, 0}, {1000, 30, 0}}},
                         {{{5000, 20, 0}, {1000, 30, 0}, {0, 110, 1}}}},
        sort_case{"only_flag_1_adjusts",
                         {{{3000, 10, 2}, {2000, 20, -1}, {1000, 30, 1}}},
                         {{{3000, 10, 2}, {2000, 20, -1}, {1000, 130, 1}}}},
        sort_case{"all_zero_stays_zero", {}, {}},
        sort_case{"no_starts_row_82_offset_leads",
                         {{{0, 0, 0}, {0, 46000, 0}, {0, 0, 0}}},
                         {{{0, 46000, 0}, {0, 0, 0}, {0, 0, 0}}}},
        sort_case{"no_starts_row_81_offset_leads",
                         {{{0, 5, 1}, {0, -6, 0}, {0, 0, 0}}},
                         {{{0, 105, 1}, {0, -6, 0}, {0, 0, 0}}}},
        sort_case{"no_starts_later_positive_offset_wins",
                         {{{0, 5, 0}, {0, 6, 0}, {0, 7, 0}}},
                         {{{0, 7, 0}, {0, 6, 0}, {0, 5, 0}}}},
        sort_case{"no_starts_rows_81_and_82_positive",
                         {{{0, 5, 0}, {0, 6, 1}, {0, -7, 0}}},
                         {{{0, 106, 1}, {0, 5, 0}, {0, -7, 0}}}},
        sort_case{"no_starts_no_positive_offset_clears_flags_too",
                         {{{0, -5, 1}, {0, 0, 1}, {0, -7, 1}}},
                         {}},
        sort_case{"starts_summing_to_zero_go_by_offsets",
                         {{{100, 1, 0}, {-100, 2, 0}, {0, 3, 0}}},
                         {{{0, 3, 0}, {-100, 2, 0}, {100, 1, 0}}}},
        // Rows sharing the greatest start are ordered like rows sharing a lower
        // one (the higher-numbered row first) instead of being cleared.
        sort_case{"two_greatest_starts_are_ordered_not_cleared",
                         {{{5000, 1, 0}, {5000, 2, 1}, {1000, 3, 0}}},
                         {{{5000, 102, 1}, {5000, 1, 0}, {1000, 3, 0}}}},
        sort_case{"three_equal_starts_are_ordered_not_cleared",
                         {{{7000, 1, 0}, {7000, 2, 0}, {7000, 3, 0}}},
                         {{{7000, 3, 0}, {7000, 2, 0}, {7000, 1, 0}}}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Rows 81 to 83 also carry testo and orario, which must stay in their rows while the three values
// move. A second call adds another 100, so 10 becomes 110 and then 210.
TEST(ChainageSortRows, MovesOnlyTheThreeValuesAndAddsTheHundredOncePerCall) {
  stato_compilazione s;
  scrivi(s, {{{0, 10, 1}, {5000, 20, 0}, {1000, 30, 0}}});
  for (int j : kRighe) {
    s.tabella_sim[static_cast<size_t>(j)].testo = "riga " + std::to_string(j);
    s.tabella_sim[static_cast<size_t>(j)].orario = j;
  }

  progressive_ordina(s);
  EXPECT_EQ(read_sources(s), (righe{{{5000, 20, 0}, {1000, 30, 0}, {0, 110, 1}}}));
  for (int j : kRighe) {
    EXPECT_EQ(s.tabella_sim[static_cast<size_t>(j)].testo, "riga " + std::to_string(j));
    EXPECT_EQ(s.tabella_sim[static_cast<size_t>(j)].orario, j);
  }

  progressive_ordina(s);
  EXPECT_EQ(read_sources(s), (righe{{{5000, 20, 0}, {1000, 30, 0}, {0, 210, 1}}}));
}

// The way back, over the sort's whole range on a grid of starts, offsets
// and flags: every arrangement the sort leaves has rows that it turns into
// that very arrangement.
TEST(ChainageSortInverse, EverySortedArrangementComesBackThroughTheSort) {
  // 3 starts times 4 offsets times 2 flags gives 24 rows, so 24 × 24 × 24 = 13,824 triples are
  // sorted and brought back.
  const int32_t starts[] = {0, 1000, 6000};
  const int32_t offsets[] = {0, 100, -6000, 2147483600};
  std::vector<riga_chilometrica> rows;
  for (int32_t a : starts) {
    for (int32_t b : offsets) {
      for (int32_t f : {0, 1}) rows.push_back({a, b, f});
    }
  }
  for (const auto& r81 : rows) {
    for (const auto& r82 : rows) {
      for (const auto& r83 : rows) {
        const righe_chilometriche ordinate = progressive_ordinate({r81, r82, r83});
        // The inverse must succeed for every arrangement the sort can produce, and its rows must
        // sort back to that same arrangement.
        const auto scritte = progressive_da_scrivere(ordinate);
        ASSERT_TRUE(scritte.has_value());
        ASSERT_EQ(progressive_ordinate(*scritte), ordinate);
      }
    }
  }
}

// What an author writes: zones named from "uno" on along the route, the
// rows left out in the last names. Rows 81, 82, 83 are "tre", "due", "uno".
TEST(ChainageSortInverse, NamesTheZonesAsAnAuthorDoes) {
  const struct {
    const char* nome;
    righe_chilometriche scritte;
  } cases[] = {
      {"one zone", {{{0, 0, 0}, {0, 0, 0}, {0, 12000, 0}}}},
      {"one zone counting down", {{{0, 0, 0}, {0, 0, 0}, {0, 46000, 1}}}},
      {"one zone from 2000 m", {{{0, 0, 0}, {0, 0, 0}, {2000, 10, 0}}}},
      {"two zones", {{{0, 0, 0}, {6000, -6000, 0}, {0, 20000, 1}}}},
      {"three zones", {{{49000, -49000, 0}, {46000, -46000, 0}, {0, 46000, 1}}}},
  };
  // The inverse must return the very rows the author wrote, not merely some rows that sort to the
  // same result.
  for (const auto& c : cases) {
    const auto back = progressive_da_scrivere(progressive_ordinate(c.scritte));
    ASSERT_TRUE(back.has_value()) << c.nome;
    EXPECT_EQ(*back, c.scritte) << c.nome;
  }
}

}  // namespace
}  // namespace scenario
