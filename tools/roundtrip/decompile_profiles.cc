#include <algorithm>

#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

namespace {

// The rows of a profile (gradient, speed, adhesion) that fill `byte` as the
// readers do: each row fills from where the last one stopped up to its own
// cell (at least one cell), the last value runs to cell P − 3. One row where
// the value changes; none at 0 when the value there is the reader's starting
// one. Cells from P − 2 on are filled only when rows stand at the last
// position a row may have; those rows are added when the cells hold anything.
std::vector<riga_profilo> profile_rows(const std::vector<cella>& celle, uint8_t cella::*campo,
                                       uint8_t iniziale, int32_t (*valore)(uint8_t)) {
  std::vector<riga_profilo> righe;
  const int32_t P = static_cast<int32_t>(celle.size()) - 1;
  const int32_t ultima_normale = P - 3;
  auto byte = [&](int32_t c) { return celle[static_cast<size_t>(c)].*campo; };
  uint8_t current = iniziale;
  for (int32_t c = 0; c <= ultima_normale; ++c) {
    if (byte(c) != current) {
      righe.push_back({50 * c, valore(byte(c))});
      current = byte(c);
    }
  }
  int32_t z = -1;
  for (int32_t c = std::max(0, P - 2); c <= P; ++c) {
    if (byte(c) != 0) z = c;
  }
  if (z >= 0 && P >= 2) {
    for (int32_t t = P - 2; t <= z; ++t) righe.push_back({50 * (P - 2), valore(byte(t))});
  }
  return righe;
}

int32_t da_pendenza(uint8_t b) { return int32_t{b} - 100; }
int32_t da_velocita(uint8_t b) { return int32_t{b} * 5; }
int32_t da_aderenza(uint8_t b) { return int32_t{b}; }

}  // namespace

void profile_rows(const route_view& v, source_rows& s) {
  if (v.P < 0) return;
  s.pendenze = profile_rows(v.celle, &cella::pendenza, 100, da_pendenza);
  s.velocita = profile_rows(v.celle, &cella::velocita, 0, da_velocita);
  s.aderenze = profile_rows(v.celle, &cella::aderenza, 0, da_aderenza);
}

}  // namespace scenario::roundtrip::detail
