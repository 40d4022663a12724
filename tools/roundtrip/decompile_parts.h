// The pieces of the decompile, one file for each kind of row; decompile.cc
// reads the decoded files through them in the order the rows depend on one
// another, and decompile_writer.cc writes the rows out.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/diagnostics.h"
#include "model/model.h"
#include "roundtrip/decompile.h"

namespace scenario::roundtrip::detail {

// Values are split the way an author reads them: floor division, so that
// q * d + r gives the value back for negative values too.
inline int32_t floor_div(int32_t a, int32_t d) {
  return a / d - ((a % d != 0) && ((a < 0) != (d < 0)));
}
inline int32_t floor_mod(int32_t a, int32_t d) { return a - d * floor_div(a, d); }

Diagnostic warning(std::string code, std::string file, std::string message,
                   std::optional<int32_t> position = std::nullopt);
Diagnostic error(std::string code, std::string file, std::string message);

// Two doubles with the very same bits.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The decoded files as the rows are read from them: cell 1 as it was
// before the header stamps, which the compile puts there after the rules.
struct route_view {
  route_view(const decoded_scenario& d, const std::string& nome_linea, const std::string& nome_treno,
             Diagnostics* diag);
  const decoded_scenario& d;
  const std::array<record_sim, righe_tabella_sim>& t;
  std::vector<cella> celle;
  int32_t P = -1;
  std::string file_sim, file_dat, file_linea;
  Diagnostics* diag;
  const cella& at(int32_t c) const { return celle[static_cast<size_t>(c)]; }
};

// decompile_general.cc: the route length, the kilometre zones, the
// backgrounds, the signal repetition, the train and the clock; and the
// table's rows that no row of the sources fills.
void general_rows(const route_view& v, source_rows& s);
void train_rows(const route_view& v, source_rows& s);
void unfilled_table_rows(const route_view& v, const std::string& nome_linea,
                         const std::string& nome_treno, size_t text_boards);

// decompile_profiles.cc: gradients, speed limits and adhesion.
void profile_rows(const route_view& v, source_rows& s);

// decompile_curves.cc: the curves from the track plan.
std::vector<riga_curva> curves_from(const matrice_punti& m, const std::string& file,
                                    Diagnostics* diag);

// decompile_tunnels.cc: the tunnel rows.
void tunnel_rows(const route_view& v, source_rows& s);

// decompile_signals.cc: a signal's row from its cell, and the order of the
// stations and signals where their approach marks share a cell.
struct mark_write {
  int32_t cella = 0;
  uint8_t valore = 0;
};
// The approach marks a station's row writes on the route.
std::vector<mark_write> station_marks(const record_sim& x, int32_t P);
// The marks the station rows of the table may have written.
std::set<std::pair<int32_t, uint8_t>> marks_of_stations(const route_view& v);
riga_segnale signal_row(const route_view& v, int32_t c,
                        const std::set<std::pair<int32_t, uint8_t>>& of_a_station);
void station_and_signal_order(const route_view& v, source_rows& s);

// decompile_slowdowns.cc: a slow-down's row from its start cell.
struct slowdown_search {
  std::set<int32_t> used_ends;   // end cells already given to a start
  std::set<int32_t> used_marks;  // first advance mark of each slow-down written with marks
};
riga_rallentamento slowdown_row(const route_view& v, int32_t c, slowdown_search& found);
void ends_without_start(const route_view& v, const slowdown_search& found);

// decompile_boards.cc: maximum-speed boards, speed-board points, text
// boards.
riga_indicatore speed_indicator_row(const route_view& v, int32_t c);
std::optional<riga_abbattimento> speed_board_row(const route_view& v, int32_t c);
// Text boards from their cells (table row, cell), in the order of their
// table rows.
void text_board_rows(const route_view& v, std::vector<std::pair<int32_t, int32_t>> texts,
                     source_rows& s);

// decompile_stations.cc: the station rows from rows 1 up to the lowest
// row a text board names.
void station_rows(const route_view& v, int32_t riga_testo_minima,
                  const std::vector<std::pair<int32_t, int32_t>>& texts, source_rows& s);

// decompile_compare.cc: what differs between the files and the compile of
// the written sources, one warning per row, stretch of cells or stretch of
// track plan points.
void compare_tables(const std::array<record_sim, righe_tabella_sim>& a,
                    const std::array<record_sim, righe_tabella_sim>& b, const std::string& file,
                    Diagnostics* diag);
void compare_cells(const std::vector<cella>& a, const std::vector<cella>& b,
                   const std::array<record_sim, righe_tabella_sim>& tabella, const std::string& file,
                   Diagnostics* diag);
void compare_plans(const std::string& a, const std::string& b, const std::string& file,
                   Diagnostics* diag);

}  // namespace scenario::roundtrip::detail
