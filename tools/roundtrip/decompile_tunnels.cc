#include <optional>

#include "compiler/recorders.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

// Tunnels: one row per run of one kind; markers, where any survives, ask
// for a kind above 10. The compile turns a row into kind 3 when it starts
// 150 m or less after the end of the row written before it, so a run of
// another kind that close to the previous run needs one of two layouts:
// - within 102 .. 150 m: both rows moved 24 m apart, off the 50 m grid
//   (the cells they mark stay the same);
// - closer, after a run of kind 3: its row written before that run's row,
//   which becomes kind 3 whatever comes before it.
// Runs of two other kinds closer than that come only from rows that mark
// nothing between them, which are not written back.
void tunnel_rows(const route_view& v, source_rows& s) {
  const int32_t P = v.P;
  Diagnostics* diag = v.diag;
  const std::string& file_dat = v.file_dat;
  const auto cell_at = [&](int32_t c) -> const cella& { return v.at(c); };
  auto di_tipo_3 = [](const riga_montagna& m) { return m.tipo == 3 || m.tipo == 13; };
  std::optional<size_t> previous;  // index of the row of the previous run
  int32_t c = 0;
  while (c <= P) {
    const uint8_t k = cell_at(c).galleria;
    if (k == 0) {
      ++c;
      continue;
    }
    int32_t b = c;
    while (b + 1 <= P && cell_at(b + 1).galleria == k) ++b;
    // Markers stand on every fourth cell of a marked tunnel, counted from
    // its first cell; one out of step comes from another tunnel row that
    // this one covered, which one row per stretch cannot give back.
    bool marked = false;
    for (int32_t m = c + 3; m <= b; m += 4) marked = marked || cell_at(m).tipo == oggetto::marcatore_galleria;
    for (int32_t m = c; m <= b; ++m) {
      const bool in_step = (m - c) % 4 == 3;
      if ((cell_at(m).tipo == oggetto::marcatore_galleria && !in_step) || (marked && in_step && cell_at(m).tipo == oggetto::nulla)) {
        diag->push_back(warning("decompile-unsupported", file_dat,
                                "cell " + std::to_string(m) +
                                    ": tunnel markers out of step with the tunnel from " +
                                    std::to_string(50 * c) +
                                    " m; tunnel rows that cover each other are not written back",
                                50 * m));
        break;
      }
    }
    riga_montagna r;
    r.inizio = 50 * c;
    r.fine = 50 * (b + 1);
    r.tipo = marked ? k + 10 : (k <= 10 ? k : k - 256);
    auto scostamento = [&](int32_t inizio) { return inizio - s.montagne.back().fine; };
    if (k == 3 || s.montagne.empty() || scostamento(r.inizio) > distanza_gallerie_unite) {
      s.montagne.push_back(r);
    } else if (*previous + 1 == s.montagne.size() && scostamento(r.inizio) + 48 > distanza_gallerie_unite) {
      s.montagne.back().fine -= 24;
      r.inizio += 24;
      s.montagne.push_back(r);
    } else if (di_tipo_3(s.montagne.back()) &&
               (s.montagne.size() == 1 ||
                r.inizio - s.montagne[s.montagne.size() - 2].fine > distanza_gallerie_unite)) {
      s.montagne.insert(s.montagne.end() - 1, r);
      c = b + 1;
      previous = s.montagne.size() - 2;
      continue;
    } else {
      diag->push_back(warning("decompile-unsupported", file_dat,
                              "cell " + std::to_string(c) + ": a tunnel of kind " +
                                  std::to_string(k) + " that starts " +
                                  std::to_string(scostamento(r.inizio)) +
                                  " m after the previous one ends; only tunnel rows that mark "
                                  "nothing between them give it, and they are not written back",
                              50 * c));
      s.montagne.push_back(r);
    }
    previous = s.montagne.size() - 1;
    c = b + 1;
  }
}

}  // namespace scenario::roundtrip::detail
