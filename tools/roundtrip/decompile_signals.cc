#include <cstdlib>
#include <map>
#include <queue>

#include "compiler/recorders.h"
#include "compiler/service_reader.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

std::vector<mark_write> station_marks(const record_sim& x, int32_t P) {
  std::vector<mark_write> out;
  const segni_stazione marks = segni_avvicinamento_stazione(x.tipo, x.fine);
  for (int m = 0; m < marks.quanti; ++m) {
    const segno_stazione& z = marks.segni[static_cast<size_t>(m)];
    if (z.cella <= P) out.push_back({static_cast<int32_t>(z.cella), z.valore});
  }
  return out;
}

std::set<std::pair<int32_t, uint8_t>> marks_of_stations(const route_view& v) {
  std::set<std::pair<int32_t, uint8_t>> out;
  for (int32_t r = riga_prima_stazione; r <= riga_primo_testo; ++r) {
      for (const auto& m : station_marks(v.t[static_cast<size_t>(r)], v.P)) out.insert({m.cella, m.valore});
  }
  return out;
}

riga_segnale signal_row(const route_view& vista, int32_t c,
                        const std::set<std::pair<int32_t, uint8_t>>& of_a_station) {
  const int32_t P = vista.P;
  const cella& x = vista.at(c);
  const auto cell_at = [&](int32_t k) -> const cella& { return vista.at(k); };
  const int32_t pos = 50 * (c - 1);
  riga_segnale r;
  // dato4 = rapp * 10 + q, with q = sx * 3 + dx; the approach marks
  // carry q * 10 + k in 8 bits, which tells a q of 10 or more apart.
  // dato4 gives q modulo 10 and a mark gives it modulo 128, so the 64
  // candidates of one period of 640 around dato4's digit hold the one
  // the marks agree with. A later signal up to 8 cells on covers the
  // nearer marks with its own, which another candidate may fit as well
  // as this signal's far marks fit the right one, or better when a
  // signal before it covered its farthest: the candidate with the most
  // marks that no other signal could have written wins, then the one
  // that fits the most marks, then the nearest. A station's marks
  // (81 .. 84 before its stop point) count as another row's too.
  const auto of_another_row = [&](int32_t m) {
    const uint8_t v = cell_at(m).avvicinamento;
    if (of_a_station.count({m, v})) return true;
    for (int k2 = 1; k2 <= 4; ++k2) {
      const int32_t c2 = m + 2 * k2;
      if (c2 == c || c2 > P || cell_at(c2).tipo != oggetto::segnale) continue;
      // A mark q2 * 10 + k2 in 8 bits with q2 of dato4's digit d2:
      // 100 * j modulo 256 runs through the multiples of 4.
      if (floor_mod(v - k2 - 10 * floor_mod(cell_at(c2).dato4, 10), 4) == 0) return true;
    }
    return false;
  };
  // The period is taken around the digit itself, not around the best
  // candidate so far, which moves as the search goes.
  const int32_t cifra = floor_mod(x.dato4, 10);
  int32_t q = cifra;
  int best = -1, best_own = -1;
  for (int32_t candidate = cifra - 320; candidate < cifra + 320; candidate += 10) {
    int matches = 0, own = 0;
    for (int k = 1; k <= 4; ++k) {
      if (c - 2 * k < 0) continue;
      if (cell_at(c - 2 * k).avvicinamento != segno_segnale(candidate, k)) continue;
      ++matches;
      own += !of_another_row(c - 2 * k);
    }
    const auto distance = [&](int32_t v) { return std::abs(v - cifra); };
    if (own > best_own || (own == best_own && matches > best) ||
        (own == best_own && matches == best && distance(candidate) < distance(q))) {
      best = matches;
      best_own = own;
      q = candidate;
    }
  }
  const int32_t rapp = floor_div(static_cast<int32_t>(x.dato4) - q, 10);
  int32_t sx = floor_div(q, 3), dx = floor_mod(q, 3);
  if (x.tempo != 0) {
    sx = 2;
    dx = q - 6;
  }
  int32_t tempo = 0;
  if (sx == 2) tempo = x.tempo >= 1 && x.tempo <= 100 ? x.tempo + 256 : x.tempo;
  // The other three fields hold two digits each, as the recorder stores them.
  const auto [s1, d1] = cifre_segnale(x.dato1);
  const auto [s2, d2] = cifre_segnale(x.dato2);
  const auto [s3, d3] = cifre_segnale(x.dato3);
  r.valori = {pos, sx, s1, s2, s3, rapp, dx, d1, d2, d3, tempo};
  return r;
}

// Order of stations and signals where their approach marks share a cell:
// the row whose mark the cell holds goes after the others.
void station_and_signal_order(const route_view& vista, source_rows& s) {
  const auto& t = vista.t;
  const int32_t P = vista.P;
  const auto cell_at = [&](int32_t k) -> const cella& { return vista.at(k); };
  const size_t ns = s.stazioni.size();
  const size_t n = ns + s.segnali.size();
  std::vector<std::vector<mark_write>> marks(n);
  for (size_t j = 0; j < ns; ++j) marks[j] = station_marks(t[j + 1], P);
  for (size_t i = 0; i < s.segnali.size(); ++i) {
    const auto& v = s.segnali[i].valori;
    const int32_t c = v[0] / 50 + 1;
    for (int k = 1; k <= 4; ++k) {
      if (c - 2 * k >= 0) {
        marks[ns + i].push_back({c - 2 * k, segno_segnale(int64_t{v[1]} * 3 + v[6], k)});
      }
    }
  }
  std::map<int32_t, std::vector<std::pair<size_t, uint8_t>>> per_cella;
  for (size_t w = 0; w < n; ++w) {
    for (const auto& sc : marks[w]) per_cella[sc.cella].emplace_back(w, sc.valore);
  }
  std::vector<std::set<size_t>> after(n);  // edges: w must come before each of after[w]
  std::vector<int> incoming(n, 0);
  auto edge = [&](size_t da, size_t a) {
    if (da != a && after[da].insert(a).second) ++incoming[a];
  };
  for (size_t j = 0; j + 1 < ns; ++j) edge(j, j + 1);
  bool needed = false;
  for (const auto& [c, scrittori] : per_cella) {
    if (scrittori.size() < 2) continue;
    const uint8_t seen = cell_at(c).avvicinamento;
    size_t winner = n;
    for (const auto& [w, v] : scrittori) {
      if (v == seen) winner = w;  // the latest of them in the usual order
    }
    if (winner == n) continue;
    for (const auto& [w, v] : scrittori) {
      if (v != seen) {
        edge(w, winner);
        if (w > winner) needed = true;
      }
    }
  }
  if (needed) {
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    for (size_t w = 0; w < n; ++w) {
      if (incoming[w] == 0) ready.push(w);
    }
    std::vector<bool> done(n, false);
    while (!ready.empty()) {
      const size_t w = ready.top();
      ready.pop();
      done[w] = true;
      s.ordine.push_back({w < ns, w < ns ? w : w - ns});
      for (size_t a : after[w]) {
        if (--incoming[a] == 0) ready.push(a);
      }
    }
    for (size_t w = 0; w < n; ++w) {
      if (!done[w]) s.ordine.push_back({w < ns, w < ns ? w : w - ns});
    }
  }
}

}  // namespace scenario::roundtrip::detail
