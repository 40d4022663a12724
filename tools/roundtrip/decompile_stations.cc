/*
 * Rebuilds the station source rows from a decoded scenario table, and warns first when a board
 * text sits in a row that no text board names. Stations are read from the first station row up to
 * the text rows, or to the smallest text row in use if that is lower. The read stops at the first
 * row that holds nothing but a text. Each row's fields are turned back into the sixteen values a
 * station row is written with.
 */
#include <algorithm>
#include <set>

#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

void station_rows(const route_view& v, int32_t riga_testo_minima,
                  const std::vector<std::pair<int32_t, int32_t>>& texts, source_rows& s) {
  const auto& t = v.t;
  Diagnostics* diag = v.diag;
  const std::string& file_sim = v.file_sim;
  // A row that holds only a text, and that no text board names, is the text
  // of a board whose cell a station's stop point took over afterwards.
  std::set<int32_t> named_rows;
  for (const auto& [riga, c] : texts) named_rows.insert(riga);
  auto text_only = [&](const record_sim& x) {
    // True when every numeric field is zero; the text is not checked, so a row that is entirely
    // empty also counts.
    return x.tipo == 0 && x.inizio == 0 && x.fine == 0 && x.progressiva == 0 && x.b1 == 0 &&
           x.i1 == 0 && x.i2 == 0 && x.i3 == 0 && x.i4 == 0 && x.i5 == 0 && x.b2 == 0 &&
           x.b3 == 0 && x.b4 == 0 && x.b5 == 0 && x.orario == 0;
  };
  // The bound is inclusive, so the first text row is checked as well; at most one warning is given
  // per table.
  for (int32_t r = riga_prima_stazione; r <= riga_primo_testo; ++r) {
    const record_sim& x = t[static_cast<size_t>(r)];
    if (!x.testo.empty() && text_only(x) && !named_rows.count(r)) {
      diag->push_back(
          warning("decompile-unsupported", file_sim,
                  "row " + std::to_string(r) +
                      ": a board text that no text board names (a station's stop point "
                      "took its cell); rows that cover each other are not written back"));
      break;
    }
  }

  // Stations: rows 1 .. below the text rows, while they hold anything.
  for (int32_t r = riga_prima_stazione; r < std::min<int32_t>(riga_testo_minima, riga_primo_testo + 1);
       ++r) {
    const record_sim& x = t[static_cast<size_t>(r)];
    // The first row with only a text ends the stations, even when station rows come after it.
    if (text_only(x)) break;
    const int32_t p = x.progressiva;
    int32_t lunghezza = 0;
    int32_t b4 = x.b4;
    // For kinds 5 to 8 the stored start is the position minus the whole length; for any other kind
    // it is the position minus half the length.
    if (x.tipo == 5 || x.tipo == 6 || x.tipo == 7 || x.tipo == 8) {
      lunghezza = p - x.inizio;
      b4 = 0;
    } else {
      lunghezza = 2 * (p - x.inizio);
      // Only the first station row gets b4 back from its end, e.g. position 1000, start 900:
      // length 200, and b4 is 1 only when the end is 1150.
      if (r == riga_prima_stazione) b4 = x.fine == p + lunghezza / 2 + 50 ? 1 : 0;
    }
    riga_stazione st;
    // The time is stored in seconds, e.g. 3725 gives 1 h, rest 125, so 2 min 5 s.
    const int32_t hours = x.orario / 3600;
    const int32_t rest = x.orario - hours * 3600;
    st.valori = {p,    x.tipo, lunghezza, x.b1, x.b5, b4,   x.i1,        x.i2,
                 x.b2, x.i3,   x.i4,      x.i5, x.b3, hours,  rest / 60,  rest % 60};
    st.nome = x.testo;
    s.stazioni.push_back(std::move(st));
  }
}

}  // namespace scenario::roundtrip::detail
