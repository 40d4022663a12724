/*
 * Sizes and keeps the compile state: the route cells, each cell's source origin and the optional
 * track-plan matrix, all sized from one route length. Origins store a 1-based index into a list of
 * source file names, so 0 means no origin and luogo_origine gives an empty location for it.
 * Diagnostics are appended in order, and the compile's fault number and position are read back
 * from the last diagnostic that carries them. The static_asserts tie the cell's object codes to
 * the names in the table of object kinds.
 */
#include "model/model.h"

#include "model/formats.h"

#include <limits>
#include <string>

namespace scenario {

void dimensiona(stato_compilazione& s, int32_t lunghezza) {
  // celle_da_lunghezza gives the last cell index P, so the route holds P + 1 cells, 0 .. P;
  // origins are sized to match, so any cell index is valid in both.
  s.percorso.assign(static_cast<size_t>(celle_da_lunghezza(lunghezza)) + 1, cella{});
  s.origine_cella.assign(s.percorso.size(), origine_oggetto{});
  if (s.genera_linea) s.matrice_linea.dimensiona(punti_da_lunghezza(lunghezza));
}

SourceLocation stato_compilazione::luogo_origine(int64_t c) const {
  if (c < 0 || c >= static_cast<int64_t>(origine_cella.size())) return {};
  const origine_oggetto& o = origine_cella[static_cast<size_t>(c)];
  // File index 0 marks a cell with no recorded origin; an index past the list is treated the same
  // way.
  if (o.file == 0 || o.file > file_origine.size()) return {};
  return {file_origine[o.file - 1u], o.linea, o.colonna};
}

uint16_t stato_compilazione::indice_file_origine(const std::string& file) {
  for (size_t i = 0; i < file_origine.size(); ++i) {
    if (file_origine[i] == file) return static_cast<uint16_t>(i + 1);
  }
  // With 65535 names already listed, the next index would not fit in 16 bits, so 0 (no origin) is
  // returned.
  if (file_origine.size() >= std::numeric_limits<uint16_t>::max()) return 0;
  file_origine.push_back(file);
  return static_cast<uint16_t>(file_origine.size());
}

std::vector<SourceLocation> stato_compilazione::luoghi_origine() const {
  std::vector<SourceLocation> out;
  out.reserve(origine_cella.size());
  for (size_t c = 0; c < origine_cella.size(); ++c) out.push_back(luogo_origine(static_cast<int64_t>(c)));
  return out;
}

void azzera_tabella(stato_compilazione& s) {
  for (auto& r : s.tabella_sim) r = record_sim{};
  for (auto& o : s.origine_riga) o = SourceLocation{};
}

const char* nome_oggetto(uint8_t tipo) {
  // The words are literals of the table, so they end with a zero.
  const formats::ObjectKind* k = formats::object_kind(tipo);
  return k ? k->words.data() : "object of unknown code";
}

// The codes of the cell and the table of object kinds say the same.
static_assert(formats::object_kind(oggetto::nulla)->name == "nulla");
static_assert(formats::object_kind(oggetto::segnale)->name == "segnale");
static_assert(formats::object_kind(oggetto::fine_rallentamento)->name == "fine_rallentamento");
static_assert(formats::object_kind(oggetto::inizio_rallentamento)->name == "inizio_rallentamento");
static_assert(formats::object_kind(oggetto::avviso_rallentamento)->name == "avviso_rallentamento");
static_assert(formats::object_kind(oggetto::preavviso_rallentamento)->name == "preavviso_rallentamento");
static_assert(formats::object_kind(oggetto::indicatore_v_max)->name == "indicatore_v_max");
static_assert(formats::object_kind(oggetto::arresto_stazione)->name == "arresto_stazione");
static_assert(formats::object_kind(oggetto::marcatore_galleria)->name == "marcatore_galleria");
static_assert(formats::object_kind(oggetto::cartello_velocita)->name == "cartello_velocita");
static_assert(formats::object_kind(oggetto::cartello_senza_velocita)->name == "cartello_senza_velocita");
static_assert(formats::object_kind(oggetto::cartello_indicatore)->name == "cartello_indicatore");

void aggiungi_diagnostica(stato_compilazione& s, Diagnostic d) { s.diagnostiche.push_back(std::move(d)); }

int32_t numero_errore(const Diagnostics& diagnostiche) {
  // Walks from the newest diagnostic back, so a later fault overrides an earlier one; 0 when none
  // has a number.
  for (auto d = diagnostiche.rbegin(); d != diagnostiche.rend(); ++d) {
    if (d->fault_number) return *d->fault_number;
  }
  return 0;
}

int32_t posizione_errore(const Diagnostics& diagnostiche) {
  for (auto d = diagnostiche.rbegin(); d != diagnostiche.rend(); ++d) {
    if (d->fault_number && d->position) return *d->position;
  }
  return 0;
}

Diagnostic diagnostica_errore(int32_t numero, std::optional<int32_t> posizione, SourceLocation dove,
                              std::string messaggio) {
  Diagnostic d;
  d.severity = Severity::kError;
  d.code = codice_errore(numero);
  d.where = std::move(dove);
  // An empty message falls back to the registry title of the number.
  d.message = messaggio.empty() ? std::string(testo_errore(numero)) : std::move(messaggio);
  d.fault_number = numero;
  d.position = posizione;
  return d;
}

}  // namespace scenario
