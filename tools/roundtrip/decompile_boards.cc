#include <algorithm>

#include "compiler/derivation.h"
#include "compiler/recorders.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

riga_indicatore speed_indicator_row(const route_view& v, int32_t c) {
  const cella& x = v.at(c);
  riga_indicatore r;
  r.posizione = 50 * (c - 1);
  const int16_t campi[3] = {x.dato1, x.dato2, x.dato3};
  for (size_t i = 0; i < 3; ++i) {
    const auto [vs, vd] = valori_indicatore(campi[i]);
    r.valori[i] = vs;
    r.valori[4 + i] = vd;
  }
  const auto [strisces, strisced] = cifre_segnale(x.dato4);
  r.valori[3] = strisces;
  r.valori[7] = strisced;
  return r;
}

std::optional<riga_abbattimento> speed_board_row(const route_view& v, int32_t c) {
  const cella& x = v.at(c);
  if (x.tipo == oggetto::cartello_senza_velocita) return riga_abbattimento{50 * c, 0};
  // Boards of 180 are told apart from the derivation's in decompile.
  // The cell keeps the row's speed in 16 bits, so a board of 0 km/h
  // or less comes from a speed of 32,768 to 65,536 (a row's speed of
  // 0 or less places a board without a speed instead).
  if (x.dato1 == velocita_cartello_derivato) return std::nullopt;
  return riga_abbattimento{50 * c, x.dato1 > 0 ? x.dato1 : x.dato1 + 65536};
}

void text_board_rows(const route_view& v, std::vector<std::pair<int32_t, int32_t>> texts,
                     source_rows& s) {
  const auto& t = v.t;
  Diagnostics* diag = v.diag;
  const std::string& file_dat = v.file_dat;
  // Text boards in the order of their table rows, row 80 first.
  std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto [riga, c] = texts[i];
    riga_cartello r;
    r.posizione = 50 * (c - 1);
    if (riga >= 0 && riga < righe_tabella_sim) r.testo = t[static_cast<size_t>(riga)].testo;
    if (riga != riga_primo_testo - static_cast<int32_t>(i)) {
      diag->push_back(warning("decompile-mismatch", file_dat,
                              "cell " + std::to_string(c) + ": the text board names row " +
                                  std::to_string(riga) + ", but text boards fill rows 80 downwards",
                              r.posizione));
    }
    s.cartelli.push_back(std::move(r));
  }
}

}  // namespace scenario::roundtrip::detail
