// The compile state: everything the readers, the recorders, the derivation
// rules and the integrity codes produce, and what the binary writers store.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/coding.h"
#include "model/diagnostics.h"
#include "model/faults.h"
#include "model/layout.h"
#include "model/track_plan_buffer.h"
#include "platform/file_system.h"
#include "platform/memory.h"

namespace scenario {

// y converted to the nearest integer, halves to even (the default rounding
// mode of the floating-point unit).
inline double near(double y) { return std::nearbyint(y); }

// y when x > y, otherwise x (equal values give x).
inline int32_t minimo(int32_t x, int32_t y) { return x > y ? y : x; }

// Object codes of a cell's `tipo`.
namespace oggetto {
enum codice : uint8_t {
  nulla = 0,
  segnale = 1,
  fine_rallentamento = 2,
  inizio_rallentamento = 3,
  avviso_rallentamento = 4,
  preavviso_rallentamento = 5,  // the four cells just before a warning board
  indicatore_v_max = 6,
  arresto_stazione = 10,
  marcatore_galleria = 11,      // counts as free
  cartello_velocita = 12,
  cartello_senza_velocita = 13,
  cartello_indicatore = 14,     // text board
};
}  // namespace oggetto

// What an object code stands for, in plain words ("signal", "text board").
const char* nome_oggetto(uint8_t tipo);

// One 50 m cell of the route. Cell c covers metres 50·c to 50·c + 49.
struct cella {
  uint8_t tipo = oggetto::nulla;  // an oggetto::codice
  int16_t dato1 = 0;
  int16_t dato2 = 0;
  int16_t dato3 = 0;
  int16_t dato4 = 0;
  uint8_t tempo = 0;
  uint8_t avvicinamento = 0;
  uint8_t galleria = 0;
  uint8_t velocita = 0;
  uint8_t pendenza = 0;
  uint8_t aderenza = 0;
};

// A cell accepts a point object when it holds nothing or a tunnel marker.
inline bool libera(const cella& c) {
  return c.tipo == oggetto::nulla || c.tipo == oggetto::marcatore_galleria;
}

// One row of the scenario table.
struct record_sim {
  uint8_t tipo = 0;
  int32_t inizio = 0;
  int32_t fine = 0;
  int32_t progressiva = 0;
  uint8_t b1 = 0;
  std::string testo;
  int16_t i1 = 0;
  int16_t i2 = 0;
  int16_t i3 = 0;
  int16_t i4 = 0;
  int16_t i5 = 0;
  uint8_t b2 = 0;
  uint8_t b3 = 0;
  uint8_t b4 = 0;
  uint8_t b5 = 0;
  int32_t orario = 0;
};

inline constexpr int righe_tabella_sim = 87;
// Rows with a fixed meaning.
inline constexpr int riga_prima_stazione = 1;
inline constexpr int riga_primo_testo = 80;  // board texts grow downwards from here
inline constexpr int riga_progressiva_tre = 81;
inline constexpr int riga_progressiva_due = 82;
inline constexpr int riga_progressiva_uno = 83;
inline constexpr int riga_treno = 84;
inline constexpr int riga_linea = 85;
inline constexpr int riga_ripetizione = 86;

inline constexpr int massimo_montagne = 80;

// Whether a compile builds the track plan and writes "_linea.dat"
// (stato_compilazione::genera_linea), named for the call sites.
inline constexpr bool con_matrice_linea = true;
inline constexpr bool senza_matrice_linea = false;

// The row that placed a cell's point object: its line and column, its first
// value as written (the position in metres) and its file, as 1 + an index
// into stato_compilazione::file_origine (0: no row).
struct origine_oggetto {
  int32_t linea = 0;
  int32_t colonna = 0;
  int32_t posizione = 0;
  uint16_t file = 0;
};

struct stato_compilazione {
  std::string nome_linea;
  std::string nome_treno;
  bool genera_linea = senza_matrice_linea;
  std::string parola_chiave;  // the text field last read: the keyword of the row being read
  std::vector<cella> percorso;  // cells 0 .. P; empty while unsized
  std::array<record_sim, righe_tabella_sim> tabella_sim{};
  matrice_punti matrice_linea;
  std::array<int32_t, massimo_montagne + 1> montagna_inizio{};
  std::array<int32_t, massimo_montagne + 1> montagna_fine{};
  int32_t numero_montagne = 0;
  // Every error, warning and note of the compile, in the order met. The
  // compile's fault number and its position are read from the errors that
  // carry a fault number (numero_errore, posizione_errore below); nothing
  // else holds them.
  Diagnostics diagnostiche;
  // Where each cell's point object was written: the row that placed it, or
  // for a derived board the row that caused it. Sized with percorso; 16
  // bytes a cell, the file named once in file_origine (a long route has
  // tens of thousands of cells).
  std::vector<origine_oggetto> origine_cella;
  // The source files named by origine_cella, each once.
  std::vector<std::string> file_origine;
  // The row that filled each row of the scenario table.
  std::array<SourceLocation, righe_tabella_sim> origine_riga{};

  bool dimensionato() const { return !percorso.empty(); }
  // The row that placed the object of cell c; an empty file when no row did
  // (or c is outside the route).
  SourceLocation luogo_origine(int64_t c) const;
  // luogo_origine of every cell, for the tools that keep it beside a copy.
  std::vector<SourceLocation> luoghi_origine() const;
  // The number origine_oggetto::file gives `file`, added on first use; 0
  // (no file) past 65,535 files.
  uint16_t indice_file_origine(const std::string& file);
  // P, the last cell; -1 while unsized.
  int32_t ultima_cella() const { return static_cast<int32_t>(percorso.size()) - 1; }
};

// Adds a diagnostic; one that carries a fault number becomes the compile's
// fault (numero_errore), and its position, when it has one, the fault's
// position (posizione_errore).
void aggiungi_diagnostica(stato_compilazione& s, Diagnostic d);

// The compile's fault number: that of the last diagnostic that carries one
// (a later fault replaces an earlier one), 0 when none does.
int32_t numero_errore(const Diagnostics& diagnostiche);
inline int32_t numero_errore(const stato_compilazione& s) { return numero_errore(s.diagnostiche); }

// The position that goes with the fault: that of the last diagnostic with a
// fault number and a position. A fault without a position leaves the one an
// earlier fault gave; 0 when no fault gave one.
int32_t posizione_errore(const Diagnostics& diagnostiche);
inline int32_t posizione_errore(const stato_compilazione& s) { return posizione_errore(s.diagnostiche); }

// A fault of the compile as a diagnostic: code "E" and the number, the
// table's text when `messaggio` is empty.
Diagnostic diagnostica_errore(int32_t numero, std::optional<int32_t> posizione,
                              SourceLocation dove, std::string messaggio = {});

// True when the compile recorded an error.
inline bool ha_errori(const stato_compilazione& s) {
  return numero_errore(s) != 0 || has_errors(s.diagnostiche);
}

// Lengths derived from the route length: L = lunghezza + 7000 and
// P = near(L / 50).
inline int32_t punti_da_lunghezza(int32_t lunghezza) { return lunghezza + 7000; }
inline int32_t celle_da_lunghezza(int32_t lunghezza) {
  return static_cast<int32_t>(near(punti_da_lunghezza(lunghezza) / 50.0));
}

// Sizes the route to cells 0 .. P, all zero, and, when genera_linea is set,
// the track plan to points 0 .. L, all empty. lunghezza must be 0 .. 1,000,000.
void dimensiona(stato_compilazione& s, int32_t lunghezza);

// Clears the 87 rows of the scenario table.
void azzera_tabella(stato_compilazione& s);

}  // namespace scenario
