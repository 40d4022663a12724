// The decompile put together: the files decoded, the rows read from them
// kind by kind (decompile_*.cc), the derivation's boards told apart, the
// sources written, compiled in memory and compared byte for byte.
#include "roundtrip/decompile.h"

#include <algorithm>
#include <set>

#include "compiler/derivation.h"
#include "model/binary_reader.h"
#include "model/file_names.h"
#include "roundtrip/decompile_parts.h"
#include "run/compile.h"

namespace scenario::roundtrip {

namespace detail {

// Callers in this file pass as position 50 times the cell index.
Diagnostic warning(std::string code, std::string file, std::string message,
                   std::optional<int32_t> position) {
  Diagnostic d;
  d.severity = Severity::kWarning;
  d.code = std::move(code);
  d.where.file = std::move(file);
  d.message = std::move(message);
  d.position = position;
  return d;
}

Diagnostic error(std::string code, std::string file, std::string message) {
  // The same fields as a warning, with the severity raised and no position given.
  Diagnostic d = warning(std::move(code), std::move(file), std::move(message));
  d.severity = Severity::kError;
  return d;
}

route_view::route_view(const decoded_scenario& decoded, const std::string& nome_linea,
                       const std::string& nome_treno, Diagnostics* diagnostics)
    : d(decoded),
      t(decoded.tabella),
      celle(decoded.percorso),
      file_sim(nomi::sim(nome_linea, nome_treno)),
      file_dat(nomi::dat(nome_linea, nome_treno)),
      file_linea(nomi::linea_dat(nome_linea)),
      diag(diagnostics) {
  // Cell 1's first two values are the header stamps, put there after the
  // rules: the rows are read from the cell as it was before them.
  if (celle.size() > 1) {
    celle[1].dato1 = 0;
    celle[1].dato2 = 0;
  }
  // The index of the last cell. The loops run from 0 to P inclusive, so an empty route gives -1
  // and no iteration.
  P = static_cast<int32_t>(celle.size()) - 1;
}

}  // namespace detail

using namespace detail;

namespace {

// The faults of a compile, one line each. The compiler's fault log is read
// here and nowhere else in the round-trip code.
std::vector<std::string> compile_faults(const stato_compilazione& s) {
  std::vector<std::string> out;
  for (const Diagnostic& d : s.diagnostiche) {
    if (d.severity == Severity::kError) out.push_back(format_diagnostic(d));
  }
  // A compile that stopped on an error number without logging an error diagnostic still yields one
  // fault line, built from that number.
  if (out.empty() && numero_errore(s) != 0) {
    out.push_back(format_diagnostic(diagnostica_errore(numero_errore(s), std::nullopt, {})));
  }
  return out;
}

}  // namespace

// --- Decoding -----------------------------------------------------------------

std::optional<decoded_scenario> decode(const binary_files& f, const std::string& nome_linea,
                                       const std::string& nome_treno, Diagnostics* diag) {
  decoded_scenario d;
  bool ok = true;
  // Each file is read even after an earlier one fails, so every unreadable file gets its own
  // error. diag is dereferenced without a check.
  if (auto e = leggi_tabella_sim(f.sim, &d.tabella)) {
    diag->push_back(
        error("decompile-unreadable", nomi::sim(nome_linea, nome_treno),
              "not a scenario table at byte " + std::to_string(e->posizione) + ": " + e->testo));
    ok = false;
  }
  if (auto e = leggi_percorso(f.dat, &d.percorso)) {
    diag->push_back(
        error("decompile-unreadable", nomi::dat(nome_linea, nome_treno),
              "not a route file at byte " + std::to_string(e->posizione) + ": " + e->testo));
    ok = false;
  }
  // The track plan is optional. d.matrice is set only when the plan reads cleanly, and it decides
  // later whether curves are rebuilt and a plan is compiled.
  if (f.linea) {
    matrice_punti m;
    if (auto e = leggi_matrice_linea(*f.linea, &m)) {
      diag->push_back(
          error("decompile-unreadable", nomi::linea_dat(nome_linea),
                "not a track plan at byte " + std::to_string(e->posizione) + ": " + e->testo));
      ok = false;
    } else {
      d.matrice = std::move(m);
    }
  }
  if (!ok) return std::nullopt;
  return d;
}

// --- Rows from the model --------------------------------------------------------

source_rows rebuild_rows(const decoded_scenario& d, const std::string& nome_linea,
                         const std::string& nome_treno, Diagnostics* diag) {
  source_rows s;
  // One view is built and shared by every row builder below, so all of them see cell 1 with its
  // header stamps cleared.
  const route_view v(d, nome_linea, nome_treno, diag);
  const int32_t P = v.P;
  const std::string& file_dat = v.file_dat;

  general_rows(v, s);
  profile_rows(v, s);
  if (d.matrice) {
    s.curve_note = true;
    s.curve = curves_from(*d.matrice, v.file_linea, diag);
  }
  tunnel_rows(v, s);

  // Point objects of the route, cell by cell, each from its own object
  // code; codes that only come with another row's are passed over.
  const auto of_a_station = marks_of_stations(v);
  // Starts one above the first text row and drops to the lowest row any text board names;
  // station_rows receives the result.
  int32_t riga_testo_minima = riga_primo_testo + 1;
  std::vector<std::pair<int32_t, int32_t>> texts;  // (row, cell)
  slowdown_search slowdowns;
  std::vector<int32_t> unknown_codes;
  for (int32_t c = 0; c <= P; ++c) {
    const cella& x = v.at(c);
    switch (x.tipo) {
      case oggetto::nulla:
      case oggetto::fine_rallentamento:     // with its start
      case oggetto::avviso_rallentamento:   // with its start
      case oggetto::preavviso_rallentamento:  // with its start
      case oggetto::arresto_stazione:       // with its station
      case oggetto::marcatore_galleria:     // with its tunnel
        break;
      case oggetto::segnale:
        s.segnali.push_back(signal_row(v, c, of_a_station));
        break;
      case oggetto::inizio_rallentamento:
        s.rallentamenti.push_back(slowdown_row(v, c, slowdowns));
        break;
      case oggetto::indicatore_v_max:
        s.indicatori.push_back(speed_indicator_row(v, c));
        break;
      case oggetto::cartello_velocita:
      case oggetto::cartello_senza_velocita:
        if (auto r = speed_board_row(v, c)) s.abbattimenti.push_back(*r);
        break;
      case oggetto::cartello_indicatore:
        texts.emplace_back(x.dato1, c);
        riga_testo_minima = std::min<int32_t>(riga_testo_minima, x.dato1);
        break;
      default:
        // Unknown codes are collected here and reported after the scan, with the covered-row
        // checks coming first.
        unknown_codes.push_back(c);
        break;
    }
  }
  for (int32_t c = 0; c <= P; ++c) {
    const cella& x = v.at(c);
    // A tunnel marker with no tunnel, or a stop point over leftover values, means one row's cell
    // hid another's; only a warning is given for these.
    const bool marker_alone = x.tipo == oggetto::marcatore_galleria && x.galleria == 0;
    const bool stop_over_values =
        x.tipo == oggetto::arresto_stazione && (x.dato2 || x.dato3 || x.dato4 || x.tempo);
    if (marker_alone || stop_over_values) {
      diag->push_back(warning("decompile-unsupported", file_dat,
                              "cell " + std::to_string(c) +
                                  (marker_alone ? ": a tunnel marker outside any tunnel"
                                                : ": a station's stop point over the values of an "
                                                  "earlier object") +
                                  "; rows that cover each other are not written back",
                              50 * c));
    }
  }
  for (int32_t c : unknown_codes) {
    diag->push_back(warning("decompile-mismatch", file_dat,
                            "cell " + std::to_string(c) + ": object code " +
                                std::to_string(v.at(c).tipo) + " is placed by no source row",
                            50 * c));
  }
  // These steps run after the scan because they need the slowdown search and the text boards that
  // it filled.
  ends_without_start(v, slowdowns);
  text_board_rows(v, texts, s);
  train_rows(v, s);
  station_rows(v, riga_testo_minima, texts, s);
  // The count of text boards found is passed on for the check of table rows that no board fills.
  unfilled_table_rows(v, nome_linea, nome_treno, texts.size());
  station_and_signal_order(v, s);
  return s;
}

// --- Compiling in memory ----------------------------------------------------------

compiled compile_in_memory(const std::string& linea, const std::string& servizio,
                           const std::string& nome_linea, const std::string& nome_treno,
                           bool genera_linea) {
  compiled out;
  stato_compilazione s;
  s.nome_linea = nome_linea;
  s.nome_treno = nome_treno;
  CompiledFiles f = compila_in_memoria(s, genera_linea, linea, servizio, "in", CompileOptions{});
  const CompileOutcome& e = f.outcome;
  // The faults come from the compile state's log first, then from the outcome's guard, empty-route
  // and I/O failures.
  out.faults = compile_faults(s);
  if (e.guard_error) out.faults.push_back("header guard " + std::to_string(*e.guard_error));
  if (e.nothing_to_write) out.faults.push_back("nothing to write: no route length");
  if (e.io_error) out.faults.push_back(e.io_error->path + ": " + e.io_error->reason);
  // The result counts as written only when both the table and the route exist; the track plan is
  // kept only when it was asked for.
  if (f.sim && f.dat) {
    out.written = true;
    out.file.sim = std::move(*f.sim);
    out.file.dat = std::move(*f.dat);
    if (genera_linea) out.file.linea = std::move(f.linea);
  }
  return out;
}

// --- The round trip ---------------------------------------------------------------

decompile_outcome decompile(const binary_files& f, const std::string& nome_linea,
                            const std::string& nome_treno) {
  decompile_outcome out;
  const auto d = decode(f, nome_linea, nome_treno, &out.diagnostiche);
  if (!d) return out;
  out.decoded = true;
  const std::string file_linea = nomi::linea_dat(nome_linea);
  const std::string file_sim = nomi::sim(nome_linea, nome_treno);
  const std::string file_dat = nomi::dat(nome_linea, nome_treno);
  // Without a plan the round trip can still hold, compared on the table and route alone.
  if (!d->matrice) {
    out.diagnostiche.push_back(warning(
        "no-track-plan", file_linea,
        "no track plan: the curves cannot be recovered and none is written; the sources give "
        "back the scenario table and the route file when compiled without a track plan"));
  }
  out.rows = rebuild_rows(*d, nome_linea, nome_treno, &out.diagnostiche);
  source_rows& s = out.rows;
  const bool genera = d->matrice.has_value();

  // The derivation's boards of 180 are not rows. Compile without them, then
  // write as rows only the boards of 180 that the compile did not put back.
  compiled c;
  // Each pass compiles the current rows and reads the route back. Original boards of the derived
  // speed that the compile did not place again become explicit rows, and the loop runs again. It
  // stops once nothing is added, on a failed compile, or on an unreadable route, after at most
  // eight compiles.
  for (int pass = 0; pass < 8; ++pass) {
    c = compile_in_memory(line_description_text(s), service_description_text(s), nome_linea, nome_treno,
                          genera);
    if (!c.written) break;
    std::vector<cella> rebuilt_rows;
    // As in decode, a non-empty result from leggi_percorso means the bytes could not be read.
    if (leggi_percorso(c.file.dat, &rebuilt_rows)) break;
    bool added = false;
    std::set<int32_t> already;
    for (const auto& a : s.abbattimenti) already.insert(a.posizione);
    // Only cells present in both routes are compared, and a row's position is 50 times the cell
    // index.
    for (size_t k = 0; k < d->percorso.size() && k < rebuilt_rows.size(); ++k) {
      const cella& x = d->percorso[k];
      const cella& y = rebuilt_rows[k];
      const auto derived = [](const cella& z) {
        return z.tipo == oggetto::cartello_velocita && z.dato1 == velocita_cartello_derivato;
      };
      // Example: if original cell 4 holds a derived board and rebuilt cell 4 does not, a board row
      // at 200 with the derived speed is added, unless a board row at 200 already exists.
      if (derived(x) && !derived(y) &&
          !already.count(static_cast<int32_t>(50 * k))) {
        s.abbattimenti.push_back({static_cast<int32_t>(50 * k), velocita_cartello_derivato});
        added = true;
      }
    }
    if (!added) break;
    // The rows are kept in position order, so the text written and the next compile place the
    // boards in route order.
    std::sort(s.abbattimenti.begin(), s.abbattimenti.end(),
              [](const auto& a, const auto& b) { return a.posizione < b.posizione; });
  }
  out.linea = line_description_text(s);
  out.servizio = service_description_text(s);

  // The claim is only made on the bytes.
  for (const std::string& g : c.faults) {
    // Faults of the rebuilt sources are only warnings, attributed to the line description.
    out.diagnostiche.push_back(warning("decompile-fault", nomi::linea_txt(nome_linea),
                                       "the written sources compile with a fault: " + g));
  }
  if (!c.written) {
    out.diagnostiche.push_back(
        warning("decompile-mismatch", file_sim, "the written sources give no binary files"));
    return out;
  }
  // The plans are compared only when one was generated; c.file.linea is checked before it is
  // dereferenced.
  const bool matches = c.file.sim == f.sim && c.file.dat == f.dat &&
                       (!genera || (c.file.linea && *c.file.linea == *f.linea));
  // A round trip needs identical bytes and a compile without faults.
  if (matches && c.faults.empty()) {
    out.round_trip = true;
    return out;
  }
  // Detailed comparisons run only for the files that differ, and only when the rebuilt file reads
  // back.
  if (c.file.sim != f.sim) {
    std::array<record_sim, righe_tabella_sim> rebuilt{};
    if (!leggi_tabella_sim(c.file.sim, &rebuilt)) {
      compare_tables(d->tabella, rebuilt, file_sim, &out.diagnostiche);
    }
  }
  if (c.file.dat != f.dat) {
    std::vector<cella> rebuilt_rows;
    if (!leggi_percorso(c.file.dat, &rebuilt_rows)) {
      compare_cells(d->percorso, rebuilt_rows, d->tabella, file_dat, &out.diagnostiche);
    }
  }
  if (genera && c.file.linea && *c.file.linea != *f.linea) {
    compare_plans(*f.linea, *c.file.linea, file_linea, &out.diagnostiche);
  }
  return out;
}

std::string check_round_trip(const std::string& linea, const std::string& servizio,
                             bool genera_linea) {
  const std::string nome_linea = "Andata";
  const std::string nome_treno = "Ritorno";
  const compiled primo = compile_in_memory(linea, servizio, nome_linea, nome_treno, genera_linea);
  // An empty result means nothing to report: the given sources did not compile cleanly, so no
  // round trip is checked.
  if (!primo.written || !primo.faults.empty()) return {};
  const decompile_outcome e = decompile(primo.file, nome_linea, nome_treno);
  if (e.round_trip) return {};
  // Rows that cover one another are named as such and not written back.
  for (const Diagnostic& d : e.diagnostiche) {
    // Any unsupported-row warning makes a difference in bytes expected, so no failure is reported.
    if (d.code == "decompile-unsupported") return {};
  }
  std::string out = "compile, decompile, compile gave other bytes";
  for (const Diagnostic& d : e.diagnostiche) {
    // The missing-plan warning is left out of the report, since it only explains why no plan was
    // compared.
    if (d.code == "no-track-plan") continue;
    out += "\n" + format_diagnostic(d);
  }
  return out;
}

}  // namespace scenario::roundtrip
