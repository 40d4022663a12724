#include "compiler/recorders.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

riga_rallentamento slowdown_row(const route_view& v, int32_t c, slowdown_search& found) {
  const int32_t P = v.P;
  const cella& x = v.at(c);
  const auto cell_at = [&](int32_t k) -> const cella& { return v.at(k); };
  const int32_t pos = 50 * (c - 1);
  Diagnostics* diag = v.diag;
  const std::string& file_dat = v.file_dat;
  std::set<int32_t>& used_ends = found.used_ends;
  std::set<int32_t>& used_marks = found.used_marks;
  // Cells from the warning board to the start; the first advance mark is
  // the cell before the board.
  constexpr int32_t avviso = anticipo_avviso_rallentamento / 50;
  riga_rallentamento r;
  const int32_t x0 = pos;
  // Its end: the first free end with the same values after it, or
  // else the nearest before it (a row of negative length puts the
  // end in front of the start).
  const auto is_its_end = [&](int32_t k) {
    const cella& y = cell_at(k);
    return y.tipo == oggetto::fine_rallentamento && y.dato1 == x.dato1 && y.dato3 == x.dato3 && y.dato2 == x.dato2 &&
           !used_ends.count(k);
  };
  int32_t e = c;
  for (int32_t k = c + 1; k <= P && e == c; ++k) {
    if (is_its_end(k)) e = k;
  }
  for (int32_t k = c - 1; k >= 0 && e == c; --k) {
    if (is_its_end(k)) e = k;
  }
  if (e != c) used_ends.insert(e);
  // The advance marks: a row at a multiple of 50 m puts the first of
  // them (numbered 1) on cell c - 25, a row 25 m before one (when c
  // is even: cells are rounded halves to even) on c - 26, its start
  // cell being the same. Found there, the row is written back 25 m
  // before the start's own position, and its length 25 m longer, so
  // that its end falls on the same cell.
  int32_t f_ta = 0;
  int32_t posizione = x0;
  int32_t primo_segno = c - (avviso + 1);
  if (x0 > soglia_avviso_rallentamento) {
    const auto segno = [&](int32_t k, int16_t numero) {
      return k >= 0 && cell_at(k).tipo == oggetto::preavviso_rallentamento &&
             cell_at(k).dato1 == numero;
    };
    // Marks an earlier slow-down took, or numbered where this row's
    // d_v would leave them unnumbered, are not this row's: written
    // twice, the second row would find their cells taken.
    const auto its_marks = [&](int32_t primo) {
      return !used_marks.count(primo) && (x.dato2 == 0 || cell_at(primo).dato2 == 1);
    };
    if (c - (avviso + 1) >= 0 && cell_at(c - (avviso + 1)).tipo == oggetto::preavviso_rallentamento &&
        its_marks(c - (avviso + 1))) {
      f_ta = 1;
    } else if (segno(c - (avviso + 2), 1) && segno(c - (avviso + 3), 2) && its_marks(c - (avviso + 2))) {
      f_ta = 1;
      posizione = x0 - 25;
      primo_segno = c - (avviso + 2);
    }
    if (f_ta) used_marks.insert(primo_segno);
  }
  // A station's stop point recorded after the slow-down may have taken
  // the cell of its warning board or of one of its advance marks (no
  // other row may, and none could have been there before it): written
  // back after the stations, the slow-down would find the cell taken.
  if (x0 > soglia_avviso_rallentamento) {
    const auto holds = [&](int32_t k, uint8_t tipo) { return k >= 0 && cell_at(k).tipo == tipo; };
    bool segni = false;
    for (int32_t k = 0; k < 4; ++k) {
      segni = segni || holds(primo_segno - k, oggetto::preavviso_rallentamento);
    }
    int32_t presa = holds(c - avviso, oggetto::arresto_stazione) ? c - avviso : -1;
    for (int32_t k = 0; k < 4 && presa < 0 && segni; ++k) {
      if (holds(primo_segno - k, oggetto::arresto_stazione)) presa = primo_segno - k;
    }
    if (presa >= 0) {
      diag->push_back(warning("decompile-unsupported", file_dat,
                              "cell " + std::to_string(presa) +
                                  ": a station's stop point over the warning board or an "
                                  "advance mark of the slow-down at " +
                                  std::to_string(x0) +
                                  " m; rows that cover each other are not written back",
                              50 * presa));
    }
  }
  // A d_v whose low 16 bits are 0 still numbers the advance marks.
  int32_t d_v = x.dato2;
  if (d_v == 0 && f_ta && cell_at(primo_segno).dato2 == 1) d_v = 65536;
  r.valori = {posizione, x.dato1, 50 * (e - c) + (x0 - posizione), x.dato3, f_ta, d_v};
  return r;
}

void ends_without_start(const route_view& v, const slowdown_search& found) {
  const int32_t P = v.P;
  const auto cell_at = [&](int32_t k) -> const cella& { return v.at(k); };
  Diagnostics* diag = v.diag;
  const std::string& file_dat = v.file_dat;
  const std::set<int32_t>& used_ends = found.used_ends;
  for (int32_t c = 0; c <= P; ++c) {
    if (cell_at(c).tipo == oggetto::fine_rallentamento && !used_ends.count(c)) {
      diag->push_back(warning(
          "decompile-mismatch", file_dat,
          "cell " + std::to_string(c) + ": a slow-down end without a start cannot be produced",
          50 * c));
    }
  }
}

}  // namespace scenario::roundtrip::detail
