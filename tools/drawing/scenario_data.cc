/*
 * Fills a loaded_scenario either from the three binary files of a line and train, or by compiling
 * the text sources in memory, and records misfits as diagnostics. load_binaries reads and decodes
 * each file in turn. It refuses when the route length in the table does not fit the cell count or
 * the plan's point count, then hands the result to check_consistency, which only adds warnings.
 * compile_sources runs the compile without writing files; add_from_sources uses it to compare the
 * compiled bytes with the files on disk and to carry per-cell and per-row origins over to a
 * scenario already loaded.
 */
#include "drawing/scenario_data.h"

#include <limits>

#include "model/binary_reader.h"
#include "model/file_names.h"
#include "run/compile.h"

namespace scenario::drawing {

namespace {

// Every call in this file leaves the file empty; only severity, code and message are set.
Diagnostic warning(std::string code, std::string message, std::string file = {}) {
  Diagnostic d;
  d.severity = Severity::kWarning;
  d.code = std::move(code);
  d.where.file = std::move(file);
  d.message = std::move(message);
  return d;
}

}  // namespace

std::optional<refusal> load_binaries(FileSystem& fs, const std::string& folder,
                                     const std::string& line_name, const std::string& train_name,
                                     loaded_scenario* s) {
  const std::string sim_path = join_path(folder, nomi::sim(line_name, train_name));
  const std::string dat_path = join_path(folder, nomi::dat(line_name, train_name));
  const std::string plan_path = join_path(folder, nomi::linea_dat(line_name));
  std::string bytes;
  // All three reads share `bytes`, so each decoder must run before the next read overwrites it. A
  // file that cannot be read gives refusal code 3 with the file system's reason; bytes that do not
  // decode give code 1 with the byte offset the decoder reports.
  auto read = [&](const std::string& path, auto decode) -> std::optional<refusal> {
    if (auto e = fs.read(path, &bytes)) return refusal{3, e->path + ": " + e->reason};
    if (auto e = decode()) {
      return refusal{1, path + ": byte " + std::to_string(e->posizione) + ": " + e->testo};
    }
    return std::nullopt;
  };
  // The first failing file stops the load, and the files after it are not read.
  if (auto r = read(sim_path, [&] { return leggi_tabella_sim(bytes, &s->table); })) return r;
  if (auto r = read(dat_path, [&] { return leggi_percorso(bytes, &s->cells); })) return r;
  if (auto r = read(plan_path, [&] { return leggi_matrice_linea(bytes, &s->plan); })) return r;

  // The three files must describe one route: its length in row 84 fixes the
  // number of cells and of plan points.
  const int32_t length = s->table[riga_treno].fine;
  if (length < 0 || length > 1000000) {
    return refusal{1, sim_path + ": row 84 gives a route length of " + std::to_string(length) +
                          " m; a route is 0 to 1000000 m long"};
  }
  // Each expected count is one more than the helper gives for the length, and the checks are
  // exact: one cell too many refuses as surely as one too few.
  const size_t cells = static_cast<size_t>(celle_da_lunghezza(length)) + 1;
  if (s->cells.size() != cells) {
    return refusal{1, dat_path + ": holds " + std::to_string(s->cells.size()) +
                          " cells, but the route length of " + std::to_string(length) +
                          " m in " + sim_path + " (row 84) gives " + std::to_string(cells)};
  }
  const int32_t points = punti_da_lunghezza(length) + 1;
  if (s->plan.ultimo() + 1 != points) {
    return refusal{1, plan_path + ": holds " + std::to_string(s->plan.ultimo() + 1) +
                          " points, but the route length of " + std::to_string(length) +
                          " m in " + sim_path + " (row 84) gives " + std::to_string(points)};
  }
  // Reached only when all three files agree in size; what check_consistency finds becomes warnings
  // and never a refusal.
  check_consistency(line_name, train_name, s);
  return std::nullopt;
}

// Compares the table's line and train rows with the names asked for, checks the header stamps and
// integrity codes against the cells, and looks for stations; each finding is appended as a
// warning, and nothing else in s changes.
void check_consistency(const std::string& line_name, const std::string& train_name,
                       loaded_scenario* s) {
  const record_sim& r85 = s->table[riga_linea];
  const record_sim& r86 = s->table[riga_ripetizione];
  auto& d = s->diagnostics;
  if (r85.testo != line_name || r86.testo != train_name) {
    d.push_back(warning("names-differ", "the scenario table names line \"" + r85.testo +
                                            "\" and train \"" + r86.testo + "\", not \"" + line_name +
                                            "\" and \"" + train_name + "\""));
  }
  switch (controlla_testata(s->table, s->cells)) {
    case StatoTestata::senza_timbri:
      d.push_back(warning("no-stamps", "the header stamps " + std::to_string(timbro_tabella) +
                                           " and " + std::to_string(timbro_percorso) +
                                           " are missing: these files were not written by a "
                                           "finished compile"));
      break;
    case StatoTestata::codici_diversi:
      d.push_back(warning("integrity-codes", "the integrity codes do not match the names in the "
                                             "table: the files were changed after the compile or "
                                             "come from different compiles"));
      break;
    case StatoTestata::completa:
      break;
  }
  if (station_rows(*s).empty()) {
    d.push_back(warning("no-stations", "the route has no stations: the service description was "
                                       "not read to its end, or holds none"));
  }
}

// Returns false only when a text source cannot be read; a compile that fails still returns true,
// with its errors in s->diagnostics and whatever tables it left in s.
bool compile_sources(FileSystem& fs, const std::string& folder, const std::string& line_name,
                     const std::string& train_name, loaded_scenario* s, compiled_binaries* binaries) {
  std::string linea, servizio;
  if (fs.read(join_path(folder, nomi::linea_txt(line_name)), &linea)) return false;
  if (fs.read(join_path(folder, nomi::treno_txt(line_name, train_name)), &servizio)) return false;
  // The compile command's compile, in memory; the cells as the reading left
  // them tell the boards of the rules apart.
  stato_compilazione c;
  c.nome_linea = line_name;
  c.nome_treno = train_name;
  std::vector<cella> before_rules;
  CompileOptions options;
  // The drawing reads the whole track plan from the model.
  options.plan_window = std::numeric_limits<size_t>::max();
  // The hook copies the cells as read, before the compile's rules add or change boards; comparing
  // them with the final cells below marks which cells the rules produced.
  options.after_reading = [&](const stato_compilazione& letto) { before_rules = letto.percorso; };
  CompiledFiles compiled = compila_in_memoria(c, con_matrice_linea, linea, servizio, folder, options);
  const CompileOutcome& outcome = compiled.outcome;
  // A file the compile did not produce is given as an empty string, so it compares equal only to
  // empty bytes.
  if (binaries) {
    binaries->sim = compiled.sim.value_or("");
    binaries->dat = compiled.dat.value_or("");
    binaries->track_plan = compiled.linea.value_or("");
  }
  s->table = c.tabella_sim;
  s->cells = c.percorso;
  s->plan = std::move(c.matrice_linea);
  // derived holds one flag per final cell, true when the type or first datum differs from the cell
  // at the same index before the rules; indices past the shorter vector stay false.
  s->derived.assign(s->cells.size(), false);
  for (size_t i = 0; i < before_rules.size() && i < s->cells.size(); ++i) {
    // Cell 1 takes the header stamps, which are no object.
    if (i == 1) continue;
    const cella& a = before_rules[i];
    const cella& b = s->cells[i];
    s->derived[i] = a.tipo != b.tipo || a.dato1 != b.dato1;
  }
  // The compile's own errors, warnings and notes, and where each object
  // and table row came from (a derived board: the row that caused it).
  s->diagnostics.insert(s->diagnostics.end(), c.diagnostiche.begin(), c.diagnostiche.end());
  s->cell_origin = c.luoghi_origine();
  s->row_origin = c.origine_riga;
  // A header guard refusal becomes an error diagnostic; a compile with nothing to write, or with a
  // write error, gets the no-route diagnostic instead.
  if (outcome.guard_error) {
    s->diagnostics.push_back(diagnostica_errore(
        *outcome.guard_error, std::nullopt, {},
        "the header guard refused the compile: nothing would be written"));
  } else if (outcome.nothing_to_write || outcome.io_error) {
    Diagnostic d;
    d.code = "no-route";
    d.message = "nothing to draw: the line description gave no route length";
    s->diagnostics.push_back(std::move(d));
  }
  return true;
}

// Expects s to hold the scenario read from the binary files: the sources are compiled into a
// separate scenario, and only their diagnostics and origins are merged, so the drawing keeps the
// binaries' data.
bool add_from_sources(FileSystem& fs, const std::string& folder, const std::string& line_name,
                      const std::string& train_name, loaded_scenario* s) {
  loaded_scenario c;
  compiled_binaries b;
  if (!compile_sources(fs, folder, line_name, train_name, &c, &b)) return false;
  std::string sim, dat, plan;
  // Read errors are not checked here; only byte equality with the compiled output decides the
  // stale-files warning.
  fs.read(join_path(folder, nomi::sim(line_name, train_name)), &sim);
  fs.read(join_path(folder, nomi::dat(line_name, train_name)), &dat);
  fs.read(join_path(folder, nomi::linea_dat(line_name)), &plan);
  if (sim != b.sim || dat != b.dat || plan != b.track_plan) {
    s->diagnostics.push_back(warning(
        "stale-files", "the binary files are not what the text sources compile to now: they "
                       "come from an older compile or from other sources; the drawing shows the "
                       "binary files, the places of rows are those of the sources"));
  }
  // The compile's own faults lead.
  s->diagnostics.insert(s->diagnostics.begin(), c.diagnostics.begin(), c.diagnostics.end());
  // Per-cell flags and origins are indexed by cell, so they are taken over only when the compile
  // gave as many cells as s holds; row origins are taken in any case.
  if (c.cells.size() == s->cells.size()) {
    s->derived = std::move(c.derived);
    s->cell_origin = std::move(c.cell_origin);
  }
  s->row_origin = c.row_origin;
  return true;
}

}  // namespace scenario::drawing
