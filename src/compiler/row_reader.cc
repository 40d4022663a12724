/*
 * Turns a row reader's faults, refusals and warnings into diagnostics, and closes the two source
 * files of a compile. lettura holds the compile state, the sources and the two file paths. A
 * failure records its diagnostic and then closes both files, which ends the reading; a refusal
 * only records its diagnostic, with related locations, and the reading goes on. lettore_righe caps
 * its warnings per code and folds the repeats of one cause (past the route, in the run-off) into
 * the first row's diagnostic as a running count. Unknown keywords get a suggestion found by edit
 * distance.
 */
#include "compiler/row_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "model/file_names.h"

namespace scenario {

// Both paths are built here from the folder and from nome_linea and nome_treno, so the state must
// hold those names before a lettura is made.
lettura::lettura(stato_compilazione& stato, Sources& fonti)
    : s(stato),
      src(fonti),
      file_linea(join_path(fonti.folder, nomi::linea_txt(stato.nome_linea))),
      file_treno(join_path(fonti.folder, nomi::treno_txt(stato.nome_linea, stato.nome_treno))) {}

namespace {

// The flag is set before the deletion, so a file is deleted at most once, even when the deletion
// fails. The result is false only when the deletion failed; without delete_after_reading, closing
// only sets the flag.
bool chiudi(lettura& l, const std::string& file, bool& chiuso) {
  if (chiuso) return true;
  chiuso = true;
  if (!l.src.delete_after_reading) return true;
  // Only the first file-system error is kept: a later failure leaves the stored one in place.
  if (auto errore = l.src.fs.remove(file)) {
    if (!l.src.io_error) l.src.io_error = std::move(*errore);
    return false;
  }
  return true;
}

}  // namespace

bool chiudi_linea(lettura& l) { return chiudi(l, l.file_linea, l.linea_chiusa); }
bool chiudi_treno(lettura& l) { return chiudi(l, l.file_treno, l.treno_chiuso); }

// The service file is closed only when the line file closed without error, so a failed deletion of
// the line file leaves the service file's flag unset.
void fallimento_lettura(lettura& l, Diagnostic d) {
  aggiungi_diagnostica(l.s, std::move(d));
  if (chiudi_linea(l)) chiudi_treno(l);
}

// Unlike fallimento_lettura, this leaves both files open, so the reading can go on after the row.
void rifiuto_lettura(lettura& l, Diagnostic d, std::vector<RelatedLocation> relative) {
  d.related = std::move(relative);
  aggiungi_diagnostica(l.s, std::move(d));
}

// Example: with P = 200 the last cell starts at 10000 m. For x = 9950 and margine = 50 the sum is
// 10000, which is not greater, so the row stays on the route; x = 9951 lies beyond it.
bool oltre_percorso(const stato_compilazione& s, int32_t x, int margine) {
  // (x + margine) / 50 > P, in whole numbers: the quotient in floating point
  // lies at least 1/50 from P whenever it differs from it, so the two agree.
  return int64_t{x} + margine > int64_t{50} * s.ultima_cella();
}

namespace {

std::string tra_apici(std::string_view s) { return "'" + breve(s) + "'"; }

// Edit distance of two short strings (insertions, deletions, changes). A
// keyword is short: its row of costs lives on the stack, not the heap (the
// distance is taken for every unknown field against every keyword near its
// length).
std::size_t distanza(std::string_view a, std::string_view b) {
  // Costs for a b of up to 64 characters live in the stack array; a longer b moves them to the
  // heap vector.
  constexpr std::size_t corta = 64;
  std::array<std::size_t, corta + 1> sulla_pila;
  std::vector<std::size_t> sul_heap;
  std::size_t* costi = sulla_pila.data();
  if (b.size() > corta) {
    sul_heap.resize(b.size() + 1);
    costi = sul_heap.data();
  }
  // Row 0: turning the empty prefix of a into the first j characters of b costs j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) costi[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonale carries the previous row's cost at j - 1, and sopra saves the previous row's cost
    // at j before it is overwritten, so a single row of costs is enough.
    std::size_t diagonale = costi[0];
    costi[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t sopra = costi[j];
      // The three terms are deleting a character of a, inserting one of b, and changing one (free
      // when the two are equal). Example: "abcd" against "abxd" gives 1.
      costi[j] = std::min({costi[j] + 1, costi[j - 1] + 1, diagonale + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonale = sopra;
    }
  }
  return costi[b.size()];
}

// Well-formed UTF-8 with at least one sequence of two bytes or more.
bool utf8_multibyte(std::string_view t) {
  bool multibyte = false;
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    std::size_t n = 0;
    // An ASCII byte is passed over and does not make the text multibyte.
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes C2..DF take one continuation byte, E0..EF two and F0..F4 three; any other byte at
    // this place (80..C1, F5..FF) makes the whole text not UTF-8.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      // A sequence cut short by the end of the text, or a continuation byte outside 80..BF,
      // rejects the text. Example: C3 A9 passes and sets multibyte; the lone byte E9 fails.
      if (i + k >= t.size()) return false;
      const auto d = static_cast<unsigned char>(t[i + k]);
      if (d < 0x80 || d > 0xBF) return false;
    }
    multibyte = true;
    i += n + 1;
  }
  return multibyte;
}

}  // namespace

// The edit distance of distanza, exposed outside this file.
std::size_t distanza_parole(std::string_view a, std::string_view b) { return distanza(a, b); }

// Picks the message from the field stream's last fault. Every case ends the reading through
// fallimento_lettura, and the result is always false so callers can return it directly.
bool lettore_righe::fallisci_campo() {
  Diagnostic d;
  switch (campi_.ultimo_difetto()) {
    case flusso_campi::difetto::oltre_la_fine:
      // The keyword's column is used only when the fault lies on the row's own text line; on a
      // later line the column is 0.
      d = diagnostica_errore(errori::lettura_fallita, std::nullopt,
                             {file_, campi_.linea_testo_difetto(),
                              campi_.linea_testo_difetto() == linea_testo_voce_ ? colonna_voce_ : 0},
                             "the row " + tra_apici(s_.parola_chiave) +
                                 " is cut short by the end of the file: it needs more values");
      break;
    case flusso_campi::difetto::non_numero:
      // A text that is not a number, found on a line after the row's own, means the row was short
      // of values, so it is told at the row through riga_corta.
      if (campi_.linea_testo_difetto() > linea_testo_voce_) {
        // The row's own line ran out of values: the field that failed is
        // the next line's. Told at the row, as what it is.
        d = diagnostica_errore(errori::lettura_fallita, std::nullopt, qui_voce(), riga_corta());
        d.source_text = breve(s_.parola_chiave);
        break;
      }
      d = diagnostica_errore(errori::lettura_fallita, std::nullopt,
                             {file_, campi_.linea_testo_difetto(), campi_.colonna_difetto()},
                             tra_apici(campi_.scritto_difetto()) + " in the row " + tra_apici(s_.parola_chiave) +
                                 " is not a whole number");
      d.source_text = breve(campi_.scritto_difetto());
      break;
    case flusso_campi::difetto::troppo_grande:
    // The too-large case and the no-fault case share the int32 range message and carry that range
    // in field_range.
    case flusso_campi::difetto::nessuno:
      d = diagnostica_errore(errori::lettura_fallita, std::nullopt,
                             {file_, campi_.linea_testo_difetto(), campi_.colonna_difetto()},
                             tra_apici(campi_.scritto_difetto()) + " in the row " + tra_apici(s_.parola_chiave) +
                                 " is too large for its field (-2147483648 to 2147483647)");
      d.source_text = breve(campi_.scritto_difetto());
      d.field_range = Diagnostic::ValueRange{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
      break;
  }
  fallimento_lettura(l_, std::move(d));
  return false;
}

// Counts the commas on the row's line as its values: for "K,1,2" that is 2, compared with the
// value count of the first format entry the keyword matches. A keyword starting with '#', ';' or
// "//" gets the no-comments explanation instead.
std::string lettore_righe::riga_corta() const {
  const std::string_view riga = campi_.linea_da(pos_voce_);
  const std::string& chiave = s_.parola_chiave;
  const std::string seguito = tra_apici(campi_.scritto_difetto()) + " on the next line was read as one of them";
  // A line an author meant as a comment: these files have none.
  const std::size_t primo = chiave.find_first_not_of(" \t");
  // compare with a count of 2 reads no further than the string's end, so a keyword of one
  // character after the blanks still compares safely.
  if (primo != std::string::npos && (chiave[primo] == '#' || chiave[primo] == ';' || chiave.compare(primo, 2, "//") == 0)) {
    return "the line " + tra_apici(chiave) +
           " reads as a row: the files have no comments, and a keyword field is taken for the keyword it "
           "contains; its values ran on to the next line, and " + seguito + " (it is not a whole number)";
  }
  std::size_t valori = 0;
  for (const char c : riga) valori += c == ',';
  for (const formats::Entry& e : formats::entries()) {
    if (!formats::matches(chiave, e)) continue;
    return "the row " + tra_apici(chiave) + " has " + std::to_string(valori) + " value" + (valori == 1 ? "" : "s") +
           " on its line, and it needs " + std::to_string(e.values.size()) + "; " + seguito +
           " (it is not a whole number)";
  }
  return "the row " + tra_apici(chiave) + " has too few values on its line; " + seguito +
         " (it is not a whole number)";
}

bool lettore_righe::fallisci_intervallo(int64_t minimo, int64_t massimo) {
  const std::string scritto(campi_.scritto());
  // A written value starting with '-' is told as too small, any other as too large. Example: "-5"
  // against 0 to 99 gives "too small for its field (0 to 99)".
  const bool sotto = !scritto.empty() && scritto[0] == '-';
  Diagnostic d = diagnostica_errore(
      errori::lettura_fallita, std::nullopt, qui_campo(),
      tra_apici(scritto) + " in the row " + tra_apici(s_.parola_chiave) + " is too " + (sotto ? "small" : "large") +
          " for its field (" + std::to_string(minimo) + " to " + std::to_string(massimo) + ")");
  d.source_text = breve(scritto);
  d.field_range = Diagnostic::ValueRange{minimo, massimo};
  fallimento_lettura(l_, std::move(d));
  return false;
}

// Told at the row's keyword; every overload returns false and ends the reading.
bool lettore_righe::fallisci_voce(std::string motivo) {
  Diagnostic d = diagnostica_errore(errori::lettura_fallita, std::nullopt, qui_voce(),
                                    "the row " + tra_apici(s_.parola_chiave) + ": " + motivo);
  d.source_text = breve(s_.parola_chiave);
  fallimento_lettura(l_, std::move(d));
  return false;
}

bool lettore_righe::fallisci_voce(std::string motivo, int32_t posizione_scritta) {
  return fallisci_voce("position " + std::to_string(posizione_scritta) + " m: " + motivo);
}

// The cells the recorder already posted are attributed to the row first, so even a refused row
// leaves its origins. A lettura_fallita ends the reading; any other number is a refusal whose
// related location is the cell's holder. A cell on the route is described by its metres: cell 12
// is 600 to 649.
bool lettore_righe::rifiuta_registro(const esito_registro& e, int32_t x, const char* che_cosa) {
  origine(e, x);
  if (e.numero == errori::lettura_fallita) return fallisci_voce(e.motivo, x);
  std::string messaggio = std::string(che_cosa) + " at " + std::to_string(x) + " m: " +
                          std::string(testo_errore(e.numero));
  if (e.cella >= 0 && e.cella <= s_.ultima_cella()) {
    const cella& c = s_.percorso[static_cast<std::size_t>(e.cella)];
    messaggio += "; cell " + std::to_string(e.cella) + " (metres " + std::to_string(e.cella * 50) +
                 " to " + std::to_string(e.cella * 50 + 49) + ") already holds a " + nome_oggetto(c.tipo);
  }
  return rifiuta(e.numero, x, std::move(messaggio), detentore(e.cella));
}

// True whenever x lies beyond the route. Only the first such row gets the refusal; later rows just
// add to its count. Example: P = 340 and margine = 50 give at most 16950 m.
bool lettore_righe::oltre(int32_t x, int margine) {
  if (!oltre_percorso(s_, x, margine)) return false;
  if (conta_nella_prima(oltre_, "beyond the end of the route")) return true;
  const int64_t massimo = int64_t{50} * s_.ultima_cella() - margine;
  const int32_t lunghezza = s_.tabella_sim[riga_treno].fine;
  std::vector<RelatedLocation> relative;
  if (!l_.dove_lunghezza.file.empty()) {
    std::string nota = "the route length is set here: " + std::to_string(lunghezza) + " m";
    // A length written in kilometres reads as that many metres.
    if (lunghezza > 0 && lunghezza <= 1000 && int64_t{lunghezza} * 1000 >= x) {
      nota += " (lengths and positions are in metres, not kilometres)";
    }
    relative.push_back({l_.dove_lunghezza, std::move(nota)});
  }
  rifiuto_lettura(l_,
                  diagnostica_errore(errori::oltre_il_percorso, x, qui_voce(),
                                     "position " + std::to_string(x) + " m of the row " + tra_apici(s_.parola_chiave) +
                                         " lies beyond the end of the route (at most " + std::to_string(massimo) +
                                         " m here: the route length of " + std::to_string(lunghezza) +
                                         " m and 7000 m of run-off end at " +
                                         std::to_string(int64_t{50} * s_.ultima_cella()) +
                                         " m, the last 50 m cell, and a row of this kind stands at least " +
                                         std::to_string(margine) + " m before that)"),
                  std::move(relative));
  // Without verifica_ no first row is remembered, so conta_nella_prima finds nothing and each row
  // past the route gets its own diagnostic.
  if (verifica_) oltre_.primo = s_.diagnostiche.size() - 1;
  return true;
}

// nullopt means the row goes on. The route-end check comes first, so a row past the route ends the
// rows even with a negative margin. A negative position fails the reading. Past the length but on
// the route, it only warns, and only when oltre_la_lunghezza is set.
std::optional<lettore_righe::passo> lettore_righe::posizione_della_riga(int32_t x, int margine,
                                                                        bool oltre_la_lunghezza) {
  if (oltre(x, margine)) return passo::fine_righe;
  if (x < 0) return esito(fallisci_voce("position is negative", x));
  const int32_t lunghezza = s_.tabella_sim[riga_treno].fine;
  if (oltre_la_lunghezza && x > lunghezza) {
    avvisa_nel_fuori_percorso("position " + std::to_string(x) + " m of the row " + tra_apici(s_.parola_chiave) +
                                  " lies beyond the route's length of " + std::to_string(lunghezza) +
                                  " m, in the run-off",
                              std::to_string(x));
  }
  return std::nullopt;
}

// Warns only for a stretch that starts within the length and ends past it. Example, length 10000:
// 9800 to 10200 warns, while 10100 to 10300 is passed over here.
void lettore_righe::oltre_la_fine(int64_t inizio, int64_t fine, const char* che_cosa) {
  const int32_t lunghezza = s_.tabella_sim[riga_treno].fine;
  // A start beyond the length is told as the row's position.
  if (inizio > lunghezza || fine <= lunghezza) return;
  avvisa_nel_fuori_percorso(std::string(che_cosa) + " from " + std::to_string(inizio) + " m to " +
                                std::to_string(fine) + " m runs past the route's length of " +
                                std::to_string(lunghezza) + " m into the run-off",
                            s_.parola_chiave);
}

// One cause, one message: the first row's diagnostic counts the others and
// points at the last of them.
bool lettore_righe::conta_nella_prima(righe_contate& righe, std::string_view che_cosa) {
  if (!righe.primo || *righe.primo >= s_.diagnostiche.size()) return false;
  Diagnostic& primo = s_.diagnostiche[*righe.primo];
  ++righe.altri;
  RelatedLocation ultimo{qui_voce(), "and " + std::to_string(righe.altri) + " more row" +
                                         (righe.altri == 1 ? "" : "s") + " " + std::string(che_cosa) +
                                         " in this file, the last here"};
  if (righe.altri == 1) {
    primo.related.push_back(std::move(ultimo));
  } else {
    primo.related.back() = std::move(ultimo);
  }
  return true;
}

void lettore_righe::avvisa_nel_fuori_percorso(std::string messaggio, std::string scritto) {
  if (conta_nella_prima(nel_fuori_, "in the run-off")) return;
  // The first warning is remembered only when avvisa actually added it; a warning refused by the
  // per-code cap leaves nel_fuori_ unset.
  const std::size_t prima = s_.diagnostiche.size();
  avvisa(kBeyondRouteEnd, std::move(messaggio), std::move(scritto), std::nullopt, nota_lunghezza());
  if (s_.diagnostiche.size() > prima) nel_fuori_.primo = s_.diagnostiche.size() - 1;
}

std::vector<RelatedLocation> lettore_righe::nota_lunghezza() const {
  if (l_.dove_lunghezza.file.empty()) return {};
  return {{l_.dove_lunghezza, "the route length is set here"}};
}

// After the keyword, a field that contains '-' draws up to `trattini` further key fields while it
// still contains '-'. The text's end between them ends the opening only with fine_tra_i_trattini.
// A field fault is reported before fallita is returned.
lettore_righe::apertura lettore_righe::apri_riga(campo_chiave& f, int trattini, bool fine_tra_i_trattini) {
  if (campi_.fine()) return apertura::fine_testo;
  if (!chiave(f)) {
    fallisci_campo();
    return apertura::fallita;
  }
  if (campi_.fine()) return apertura::fine_testo;
  for (int i = 0; i < trattini && f.contiene("-"); ++i) {
    if (!chiave(f)) {
      fallisci_campo();
      return apertura::fallita;
    }
    if (fine_tra_i_trattini && campi_.fine()) return apertura::fine_testo;
  }
  return apertura::voce;
}

// A refused record becomes this row's refusal or failure; otherwise its posted cells are
// attributed and the rows go on.
lettore_righe::passo lettore_righe::dopo_registratore(const esito_registro& e, int32_t posizione,
                                                      const char* che_cosa) {
  if (e.rifiutato()) return esito(rifiuta_registro(e, posizione, che_cosa));
  origine(e, posizione);
  return passo::avanti;
}

void lettore_righe::origine(const esito_registro& e, int32_t x) {
  // Each posted cell is attributed to position x, and each overwritten approach mark gets its own
  // warning.
  for (int i = 0; i < e.quante_poste; ++i) origine(e.poste[static_cast<std::size_t>(i)], x);
  avvisa_sovrascritte(e);
}

std::vector<RelatedLocation> lettore_righe::detentore(int64_t cella) const {
  // Returns no related location when the cell has no recorded origin.
  SourceLocation o = s_.luogo_origine(cella);
  if (o.file.empty()) return {};
  const uint8_t tipo = s_.percorso[static_cast<std::size_t>(cella)].tipo;
  return {RelatedLocation{std::move(o), std::string("the cell is held by the ") + nome_oggetto(tipo) + " written here"}};
}

void lettore_righe::avvisa_sovrascritte(const esito_registro& e) {
  for (int i = 0; i < e.quante_sovrascritte; ++i) {
    const auto& w = e.sovrascritte[static_cast<std::size_t>(i)];
    avvisa(kOverwrittenObject,
           "the approach mark of this signal replaces the approach mark " + std::to_string(w.prima) +
               " already in cell " + std::to_string(w.cella) + " (metres " + std::to_string(w.cella * 50) +
               " to " + std::to_string(w.cella * 50 + 49) + ")");
  }
}

// Codes are found by a linear search. Example with a limit of 20: warnings 1 to 20 pass, the 21st
// is replaced by one note, and from the 22nd on nothing is added, since the count already exceeds
// the limit.
bool lettore_righe::avviso_ammesso(std::string_view codice) {
  for (auto& [c, n] : avvisi_per_codice_) {
    if (c != codice) continue;
    if (n > massimo_avvisi_per_codice) return false;
    if (++n > massimo_avvisi_per_codice) {
      avvisa_limite("warnings [" + std::string(codice) + "]");
      return false;
    }
    return true;
  }
  avvisi_per_codice_.emplace_back(codice, 1);
  return true;
}

void lettore_righe::avvisa_limite(const std::string& che_cosa) {
  Diagnostic d;
  d.severity = Severity::kNote;
  // The note stands at the current row's text line, column 0.
  d.where = SourceLocation{file_, linea_testo_voce_, 0};
  d.message = "further " + che_cosa + " in this file are not reported";
  aggiungi_diagnostica(s_, std::move(d));
}

void lettore_righe::avvisa(std::string_view codice, std::string messaggio, std::string scritto,
                           std::optional<SourceLocation> dove, std::vector<RelatedLocation> relative) {
  if (!avviso_ammesso(codice)) return;
  Diagnostic d;
  d.severity = Severity::kWarning;
  d.code = std::string(codice);
  // Without an explicit place, the warning points at the row's keyword.
  d.where = dove ? std::move(*dove) : qui_voce();
  d.source_text = breve(scritto);
  d.message = std::move(messaggio);
  d.related = std::move(relative);
  aggiungi_diagnostica(s_, std::move(d));
}

// Errors for the tool's checks skip the per-code cap and leave the files open, so the reading is
// not ended.
void lettore_righe::errore_strumento(std::string_view codice, std::string messaggio, SourceLocation dove) {
  Diagnostic d;
  d.severity = Severity::kError;
  d.code = std::string(codice);
  d.where = std::move(dove);
  d.message = std::move(messaggio);
  aggiungi_diagnostica(s_, std::move(d));
}

void lettore_righe::controlla_forme(const formats::Entry& e, std::span<const int32_t> v,
                                    std::span<const std::pair<int, int>> dove) {
  // v and dove run in step with e.values; stored_differently yields a value only when the stored
  // form differs from the written one.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const formats::Value& valore = e.values[i];
    if (valore.store == formats::Store::as_written) continue;
    const std::optional<int64_t> letto = formats::stored_differently(e, i, v);
    if (!letto) continue;
    // The last value followed by digits is a decimal comma, told as the
    // values left over: one cause, one message.
    if (i + 1 == v.size()) {
      int colonna = 0;
      const std::string_view resto = campi_.resto_della_linea_testo(colonna);
      if (!resto.empty() && resto[0] >= '0' && resto[0] <= '9') continue;
    }
    const std::string unita = valore.unit.empty() ? "" : " " + std::string(valore.unit);
    // The range is told when the value lies outside it; inside it, the
    // stored form says what is kept (a speed's multiples of 5).
    const bool fuori = v[i] < valore.lo || v[i] > valore.hi;
    avvisa(kValueNotKept,
           std::string(valore.name) + " " + std::to_string(v[i]) + unita + " of the row " +
               tra_apici(s_.parola_chiave) + " is stored as " + std::to_string(*letto) + unita + " (" +
               std::string(valore.stored) + ")" +
               (fuori ? "; within " + formats::range_text(valore) + unita + " it is kept as written" : ""),
           std::to_string(v[i]), SourceLocation{file_, dove[i].first, dove[i].second});
  }
}

// Reports text left on the row's line after its values. If the row read a text and the leftover
// does not start with a digit, the cause is one value too many; a digit means a decimal comma; any
// other leftover means a text with a comma lacked quotes.
void lettore_righe::controlla_resto() {
  int colonna = 0;
  const std::string_view resto = campi_.resto_della_linea_testo(colonna);
  if (resto.empty()) return;
  const int linea_testo = campi_.linea_testo();
  std::string perche;
  const char primo = resto[0];
  if (!testo_numerico_.empty() && !(primo >= '0' && primo <= '9')) {
    avvisa(kLeftoverValues,
           "one value too many on the row " + tra_apici(s_.parola_chiave) + ": " + tra_apici(testo_numerico_) +
               " is read as its text, and " + tra_apici(resto) + " is left over and read as the next keyword",
           breve(resto), SourceLocation{file_, campi_.linea_testo(), colonna});
    // taciuta_ marks the line so that nessuna_voce does not warn again when the leftover is read
    // as the next keyword.
    taciuta_ = campi_.linea_testo();
    return;
  }
  if (primo >= '0' && primo <= '9') {
    perche = " (only whole numbers are read: a decimal comma splits a value in two)";
  } else {
    perche = " (a text with a comma must be written in double quotes)";
  }
  avvisa(kLeftoverValues,
         "values left over on the row " + tra_apici(s_.parola_chiave) + ": " + tra_apici(resto) +
             " is read as the next keyword" + perche,
         breve(resto), SourceLocation{file_, linea_testo, colonna});
  taciuta_ = linea_testo;
}

// Warns at most once per text line, and never for an empty field, a field with '-' or with a
// bracket pair, or one silenced by campo_taciuto_. The silencing comes before the cap check, so
// the line stays silent even when the warning itself is capped.
void lettore_righe::nessuna_voce(const campo_chiave& f, std::span<const std::string_view> parole,
                                 std::string_view dove) {
  const std::string& t = f.testo();
  if (t.empty() || linea_testo_voce_ == taciuta_ || campo_taciuto_) return;
  if (t.find('-') != std::string::npos) return;
  if (t.find('[') != std::string::npos && t.find(']') != std::string::npos) return;
  taciuta_ = linea_testo_voce_;
  if (!avviso_ammesso(kUnknownKeyword)) return;
  std::string piegato;
  // Only a field near a keyword's length can be a misspelling of it.
  if (t.size() <= lunghezza_citata) {
    // The field is folded for matching: digits dropped, letters lowered, and only when it is at
    // most lunghezza_citata long.
    for (const char c : t) {
      if (c < '0' || c > '9') piegato += minuscola(c);
    }
  }
  std::string_view migliore;
  std::size_t minima = 3;
  for (std::string_view p : piegato.empty() ? std::span<const std::string_view>{} : parole) {
    // The distance is at least the difference of the lengths: a keyword that
    // far off in length cannot be nearer than the best so far.
    const std::size_t la = piegato.size(), lb = p.size();
    if ((la > lb ? la - lb : lb - la) >= minima) continue;
    const std::size_t d = distanza(piegato, p);
    // A suggestion needs a distance below the best so far (at first 3) and at most a third of the
    // keyword's length. Example: "abcd" against "abcde" gives 1, and 3 <= 5, so it is suggested.
    if (d < minima && d * 3 <= p.size()) {
      minima = d;
      migliore = p;
    }
  }
  std::string messaggio = tra_apici(t) + " matches no keyword " + std::string(dove) + " and is passed over";
  if (!migliore.empty()) messaggio += "; did you mean " + tra_apici(migliore) + "?";
  Diagnostic d;
  d.severity = Severity::kWarning;
  d.code = std::string(kUnknownKeyword);
  d.where = qui_voce();
  d.source_text = breve(t);
  d.suggestion = std::string(migliore);
  d.message = std::move(messaggio);
  aggiungi_diagnostica(s_, std::move(d));
}

void lettore_righe::controlla_ordine(int64_t x, std::optional<int64_t>& precedente, SourceLocation& dove_prima,
                                     const char* che_cosa) {
  // A position below the previous one warns and points at the earlier row.
  if (precedente && x < *precedente) {
    avvisa(kPositionBackwards,
           std::string(che_cosa) + " at " + std::to_string(x) + " m comes after one at " +
               std::to_string(*precedente) + " m: rows are taken in the order written, so the stretch " +
               "between them is not what the positions say",
           s_.parola_chiave, std::nullopt, {{dove_prima, "the earlier row is here"}});
  }
  // precedente takes x even after a warning, so each row is compared only with the one just before
  // it.
  precedente = x;
  nota_qui(dove_prima);
}

void lettore_righe::controlla_testo(std::string_view testo, const char* che_cosa) {
  // Only well-formed UTF-8 holding a multibyte sequence warns; plain ASCII or bytes that are not
  // UTF-8 pass silently.
  if (!utf8_multibyte(testo)) return;
  avvisa(kUtf8Text,
         std::string(che_cosa) + " " + tra_apici(testo) +
             " is written in UTF-8, but scenario files are read as Windows-1252: each accented letter "
             "would show as two other characters",
         breve(testo));
}

}  // namespace scenario
