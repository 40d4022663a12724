// scenario-tool plot: one SVG page of a compiled scenario, drawn by the
// drawing core (drawing/).
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "drawing/scenario_data.h"
#include "drawing/svg.h"
#include "platform/file_system.h"
#include "roundtrip/decompile.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

constexpr const char* kHelp =
    "usage: scenario-tool plot --dir DIR --line NAME --train NAME --out FILE.svg\n"
    "                          [--from KM] [--to KM]\n"
    "\n"
    "Reads the three binary files of a compiled scenario from DIR:\n"
    "  NAME_TRAIN.sim, NAME_TRAIN.dat and NAME_linea.dat\n"
    "and draws one SVG page: the plan of the line from the track plan, in a\n"
    "frame sized to the route's shape, with every object placed (stations,\n"
    "signals with their kilometre posts, tunnels, slow-downs, text boards,\n"
    "speed-indicator boards in km/h, abbattimento points, the speed boards the\n"
    "derivation rules add, warning boards, advance and approach marks); under\n"
    "it the speed limit, the gradient and the adhesion along the route, with\n"
    "the station names, over an axis of kilometre posts. Stations and signals\n"
    "whose name or post finds no room on the plan are listed under it. Drawn\n"
    "close to a station, the plan shows its stop area and stop point. Each\n"
    "marker's tooltip names the values of the row that placed it. Markers\n"
    "carry the classes \"station\", \"signal\", \"tunnel\", \"slowdown\",\n"
    "\"text-board\", \"speed-indicator\", \"abbattimento\", \"derived-board\",\n"
    "\"warning-board\", \"advance-mark\" and \"approach-mark\".\n"
    "\n"
    "When DIR also holds the two text sources, they are compiled in memory:\n"
    "the compile's faults head the page and the derived boards are known\n"
    "exactly. Misfits of the files (stamps, integrity codes, no stations) head\n"
    "the page too, and are printed on standard error as warnings.\n"
    "\n"
    "options:\n"
    "  --from KM, --to KM  draw only this stretch: kilometres along the route\n"
    "                      (\"12.5\") or a kilometre post (\"12+500\")\n"
    "\n"
    "status: 0 done, 1 a file does not fit its layout or the three files do\n"
    "not belong together, 3 a file could not be read or written, 64 bad usage.\n";

// Numbers as the read-outs show them.
template <typename Numbers>
std::vector<std::string> as_text(const Numbers& numbers) {
  // Each element is converted to int32_t before its text is made.
  std::vector<std::string> out;
  for (int32_t n : numbers) out.push_back(std::to_string(n));
  return out;
}

}  // namespace

void add_written_rows(drawing::loaded_scenario* s) {
  Diagnostics ignored;  // what the decompile could not write back is not the drawing's concern
  const roundtrip::source_rows rows =
      roundtrip::rebuild_rows(roundtrip::decoded_scenario{s->table, s->cells, std::nullopt}, "", "", &ignored);
  // Signals, speed-indicator boards and slow-downs give one row each, in
  // the order of their cells.
  size_t signal = 0, board = 0, slowdown = 0;
  // The counters keep rows in step with cells: the nth signal cell gets the nth signal row, and
  // when rows run out, the remaining cells get no entry.
  for (size_t c = 0; c < s->cells.size(); ++c) {
    const auto key = static_cast<int32_t>(c);
    switch (s->cells[c].tipo) {
      case oggetto::segnale:
        if (signal < rows.segnali.size()) {
          const auto& v = rows.segnali[signal++].valori;
          s->written_by_cell[key] = as_text(v);
        }
        break;
      case oggetto::indicatore_v_max:
        if (board < rows.indicatori.size()) {
          const auto& r = rows.indicatori[board++];
          auto text = as_text(r.valori);
          // Speed-indicator rows get their position put in front of their values.
          text.insert(text.begin(), std::to_string(r.posizione));
          s->written_by_cell[key] = std::move(text);
        }
        break;
      case oggetto::inizio_rallentamento:
        if (slowdown < rows.rallentamenti.size()) {
          s->written_by_cell[key] = as_text(rows.rallentamenti[slowdown++].valori);
        }
        break;
      default:
        break;
    }
  }
  // Speed boards and tunnels start at the start of their cells.
  for (const auto& b : rows.abbattimenti) {
    // Keyed by the cell that holds the position: posizione 1230 falls in cell 24 (1230/50); this
    // replaces any entry the loop above made for that cell.
    s->written_by_cell[b.posizione / 50] = as_text(std::array<int32_t, 2>{b.posizione, b.valore});
  }
  for (const auto& t : rows.montagne) {
    // Tunnels go into their own map, so a tunnel and an object starting in the same cell keep
    // separate entries.
    s->written_by_tunnel[t.inizio / 50] = as_text(std::array<int32_t, 3>{t.inizio, t.fine, t.tipo});
  }
  // Stations fill the table's rows from the first on.
  for (size_t i = 0; i < rows.stazioni.size(); ++i) {
    auto text = as_text(rows.stazioni[i].valori);
    text.push_back(rows.stazioni[i].nome);
    // Station i goes to table row riga_prima_stazione + i, with its name after its values.
    s->written_by_row[riga_prima_stazione + static_cast<int32_t>(i)] = std::move(text);
  }
}

// Loads the binaries, adds what the sources give, checks the stretch, prints the diagnostics and
// writes the SVG, in that order.
int cmd_plot(const args_t& args) {
  command_options o;
  if (auto status = read_command({"plot", kHelp, {"--dir", "--line", "--train", "--out", "--from", "--to"},
                                {}, {"--dir", "--line", "--train", "--out"}},
                               args, &o)) {
    return *status;
  }
  const std::string dir = o.value("--dir"), line = o.value("--line"),
                    train = o.value("--train"), out = o.value("--out");
  PosixFileSystem fs;
  drawing::loaded_scenario s;
  // A failed load returns its own message and status, which the help gives as 1 or 3.
  if (auto r = drawing::load_binaries(fs, dir, line, train, &s)) {
    std::cerr << r->message << '\n';
    return r->status;
  }
  // Runs after the binaries have loaded and before add_written_rows, adding to the same scenario.
  drawing::add_from_sources(fs, dir, line, train, &s);
  add_written_rows(&s);

  drawing::svg_options page;
  page.title = line + " - " + train;
  // Kilometre posts come from the table, so --from and --to can be given as posts as well as
  // distances.
  const chilometrica km(s.table);
  for (const char* option : {"--from", "--to"}) {
    const std::string v = o.value(option);
    if (v.empty()) continue;
    const auto m = drawing::read_kilometre(v, km, s.length());
    // Values must lie between 0 and the route length in metres; the message gives the length in
    // km, so 25000 m shows as "0 to 25". The next line stores the value in page.from or page.to by
    // the option's name.
    if (!m || *m < 0 || *m > s.length()) {
      std::cerr << "scenario-tool plot: " << option << " '" << v
                << "' is neither kilometres along the route (0 to " << s.length() / 1000.0
                << ") nor a kilometre post of it\n";
      return kUsage;
    }
    (std::string(option) == "--from" ? page.from : page.to) = *m;
  }
  // When both bounds are set, --to must be strictly greater than --from, so equal values are
  // refused; a single bound is not checked against the other end.
  if (page.from && page.to && *page.to <= *page.from) {
    std::cerr << "scenario-tool plot: --to must lie after --from along the route\n";
    return kUsage;
  }
  // Diagnostics go to standard error before the page is drawn, and they do not change the status.
  for (const Diagnostic& d : s.diagnostics) std::cerr << format_diagnostic(d) << '\n';
  const auto result = drawing::draw_svg(s, page);
  // A failure to write the SVG names the path and returns 3.
  if (auto e = publish(fs, {OutputFile{out, result.svg}})) {
    std::cerr << e->path << ": " << e->reason << '\n';
    return 3;
  }
  return 0;
}

}  // namespace scenario::tool
