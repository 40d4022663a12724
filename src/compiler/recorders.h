// The event recorders: one row of a text file turned into marks on the route.
// A recorder never writes the fault record: it returns what it did, and the
// reader that called it reports a refusal against the row. A row whose own
// cell (the signal, the board, the start of the slow-down) lies outside
// cells 0 .. P is refused as a failure of the reading; its other cells
// outside the route are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "model/model.h"

namespace scenario {

// What a recorder did with one row.
struct esito_registro {
  int32_t numero = errori::nessuno;  // the refusal; nessuno when recorded
  int64_t cella = -1;                // the occupied cell that refused it
  std::string motivo;                // why, for errori::lettura_fallita

  // Cells that received a point object.
  std::array<int64_t, 8> poste{};
  int quante_poste = 0;
  // Approach marks written over an earlier, different mark.
  struct sovrascrittura {
    int64_t cella;
    uint8_t prima;
  };
  std::array<sovrascrittura, 4> sovrascritte{};
  int quante_sovrascritte = 0;

  bool rifiutato() const { return numero != errori::nessuno; }
  void posta(int64_t c) { poste[static_cast<size_t>(quante_poste++)] = c; }
};

// A tunnel row that starts this many metres or less after the previous
// row's end is of kind 3, whatever kind it names.
inline constexpr int32_t distanza_gallerie_unite = 150;
// A slow-down at more than this many metres from the route's start has a
// warning board, this many metres before its start, and may have advance
// marks; one nearer has neither.
inline constexpr int32_t soglia_avviso_rallentamento = 1500;
inline constexpr int32_t anticipo_avviso_rallentamento = 1200;

// The way back from a board's stored speed, near(vd / 5 + vs * 20): the
// two values (vs, vd) that give it, vd a multiple of 5 below 100.
std::pair<int32_t, int32_t> valori_indicatore(int16_t velocita);

// A signal's two digits of one stored field: tens * 10 + units, in 16 bits
// (s1 and d1 in dato1, s2 and d2 in dato2, s3 and d3 in dato3, rapp and
// sx * 3 + dx in dato4).
int16_t campo_segnale(int32_t decine, int32_t unita);
// The way back: (tens, units) with units 0 .. 9.
std::pair<int32_t, int32_t> cifre_segnale(int16_t campo);

// The approach mark of a signal whose sx * 3 + dx is `aspetto`, on the k-th
// of its four marks (k = 1 .. 4, 2 * k cells before the signal's cell).
inline uint8_t segno_segnale(int64_t aspetto, int k) {
  return static_cast<uint8_t>(static_cast<uint64_t>(aspetto * 10 + k));
}

// A tunnel ("montagna"): galleria over its cells, markers every fourth cell
// when its kind is above 10. A tunnel beyond the 80th is refused as a
// failure of the reading.
esito_registro memo_montagna(stato_compilazione& s, int32_t inizio, int32_t fine, int32_t tipo);

// A slow-down: start, end, warning board and advance marks. 17 to 20.
esito_registro memo_rallentamento(stato_compilazione& s, int32_t x, int32_t v, int32_t l, int32_t f_tt,
                                  int32_t f_ta, int32_t d_v);

// A signal with its four approach marks. 16.
esito_registro memo_segnale(stato_compilazione& s, int32_t posizione, int32_t sx, int32_t s1,
                            int32_t s2, int32_t s3, int32_t rapp, int32_t dx, int32_t d1, int32_t d2,
                            int32_t d3, int32_t tempo);

// A board of maximum speeds. 21; a failure of the reading when a speed does
// not fit 16 bits.
esito_registro memo_indicatori_v_max(stato_compilazione& s, int32_t posizione, int32_t vas,
                                     int32_t vbs, int32_t vcs, int32_t strisces, int32_t vad,
                                     int32_t vbd, int32_t vcd, int32_t strisced);

}  // namespace scenario
