#include "compiler/chainage_sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "compiler/kilometre_posts.h"

namespace scenario {

namespace {

struct terna {
  int32_t inizio = 0;       // route chainage where the system begins
  int32_t scostamento = 0;  // offset
  int32_t flag = 0;         // 1 asks for the 100 m adjustment
  SourceLocation origine;   // the row that wrote it; it moves with the values
};

}  // namespace

void progressive_ordina(stato_compilazione& s) {
  constexpr std::array<int, 3> righe{riga_progressiva_tre, riga_progressiva_due,
                                     riga_progressiva_uno};
  std::array<terna, 3> r{};
  for (size_t j = 0; j < 3; ++j) {
    const record_sim& row = s.tabella_sim[static_cast<size_t>(righe[j])];
    r[j] = {row.inizio, row.fine, row.progressiva, s.origine_riga[static_cast<size_t>(righe[j])]};
  }

  std::array<terna, 3> o{};  // all zero unless an order is found
  const int64_t somma = static_cast<int64_t>(r[0].inizio) + r[1].inizio + r[2].inizio;
  if (somma != 0) {
    // Decreasing start; among equal starts the higher-numbered row comes
    // first. This also orders rows that share the greatest start, which would
    // otherwise leave no row greatest and clear all three chainage systems.
    std::array<size_t, 3> ordine{2, 1, 0};
    std::stable_sort(ordine.begin(), ordine.end(),
                     [&](size_t a, size_t b) { return r[a].inizio > r[b].inizio; });
    for (size_t j = 0; j < 3; ++j) o[j] = r[ordine[j]];
  } else {
    // No starts: the row with a positive offset leads; later rows win.
    if (r[0].scostamento > 0) o = {r[0], r[1], r[2]};
    if (r[1].scostamento > 0) o = {r[1], r[0], r[2]};
    if (r[2].scostamento > 0) o = {r[2], r[1], r[0]};
  }

  for (size_t j = 0; j < 3; ++j) {
    terna t = o[j];
    if (t.flag == 1) t.scostamento = static_cast<int32_t>(static_cast<uint32_t>(t.scostamento) + static_cast<uint32_t>(aggiunta_zona_decrescente));
    record_sim& row = s.tabella_sim[static_cast<size_t>(righe[j])];
    row.inizio = t.inizio;
    row.fine = t.scostamento;
    row.progressiva = t.flag;
    s.origine_riga[static_cast<size_t>(righe[j])] = std::move(t.origine);
  }
}

righe_chilometriche progressive_ordinate(const righe_chilometriche& lette) {
  stato_compilazione s;
  for (size_t j = 0; j < 3; ++j) {
    record_sim& row = s.tabella_sim[static_cast<size_t>(riga_progressiva_tre) + j];
    row.inizio = lette[j][0];
    row.fine = lette[j][1];
    row.progressiva = lette[j][2];
  }
  progressive_ordina(s);
  righe_chilometriche out{};
  for (size_t j = 0; j < 3; ++j) {
    const record_sim& row = s.tabella_sim[static_cast<size_t>(riga_progressiva_tre) + j];
    out[j] = {row.inizio, row.fine, row.progressiva};
  }
  return out;
}

std::optional<righe_chilometriche> progressive_da_scrivere(const righe_chilometriche& ordinate) {
  // How far an arrangement is from what an author writes: first the names
  // left empty below a name in use ("due" without "uno"), then the pairs of
  // zones whose names do not follow their starts.
  const auto distanza = [](const righe_chilometriche& r) {
    // Index 2 is row 83, "uno"; index 0 is row 81, "tre".
    const auto vuota = [&](size_t nome) { return r[2 - nome] == riga_chilometrica{}; };
    int buchi = 0, inversioni = 0;
    for (size_t a = 0; a < 3; ++a) {
      for (size_t b = a + 1; b < 3; ++b) {
        if (vuota(a) && !vuota(b)) ++buchi;
        if (!vuota(a) && !vuota(b) && r[2 - a][0] > r[2 - b][0]) ++inversioni;
      }
    }
    return std::pair{buchi, inversioni};
  };
  std::optional<righe_chilometriche> scelta;
  std::array<size_t, 3> perm{0, 1, 2};
  do {
    righe_chilometriche candidata{};
    for (size_t j = 0; j < 3; ++j) {
      riga_chilometrica v = ordinate[perm[j]];
      // The sort added the 100 m to a zone counting down: take it off, in
      // the same 32-bit wrap.
      if (v[2] == 1) {
        v[1] = static_cast<int32_t>(static_cast<uint32_t>(v[1]) -
                                    static_cast<uint32_t>(aggiunta_zona_decrescente));
      }
      candidata[j] = v;
    }
    if (progressive_ordinate(candidata) != ordinate) continue;
    if (!scelta || distanza(candidata) < distanza(*scelta)) scelta = candidata;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return scelta;
}

}  // namespace scenario
