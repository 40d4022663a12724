/*
 * Turns a loaded scenario into the route objects the drawings show. route_objects makes three
 * passes. The first goes over the cells for point objects and slow-downs, collecting stop-point
 * cells on the way. The second covers runs of tunnel cells, and the third the station rows of the
 * table, which use the stop points from the first pass. The result is then stable-sorted by start
 * metre. Read-outs come from the author's written rows when those maps hold the object, otherwise
 * from the stored fields. kind_name, kind_caption and kinds_script read the kinds table, the only
 * list of kinds.
 */
#include "drawing/features.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "compiler/recorders.h"
#include "model/formats.h"

namespace scenario::drawing {

namespace {
const kind_info* info(object_kind k) {
  // A linear search of the kinds table; an unlisted kind yields null, and the callers then fall
  // back to "object".
  for (const kind_info& i : kinds) {
    if (i.kind == k) return &i;
  }
  return nullptr;
}
}  // namespace

const char* kind_name(object_kind k) {
  const kind_info* i = info(k);
  return i ? i->name : "object";
}

const char* kind_caption(object_kind k) {
  const kind_info* i = info(k);
  return i ? i->caption : "object";
}

std::string kinds_script() {
  std::string out = "[";
  for (const kind_info& i : kinds) {
    // out starts as "[", so a size of 1 marks the first entry. Each entry is ['station',
    // 'Stations', '#1f5fbf', 'station']: name, layer, colour, caption.
    out += std::string(out.size() > 1 ? ",\n    " : "\n    ") + "['" + i.name + "', '" + i.layer + "', '" +
           i.colour + "', '" + i.caption + "']";
  }
  return out + "\n  ]";
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// An opening bracket without a closing one ends the scan, keeping the groups before it.
// "(GALLERIA)(NORD    )(m.800   )" gives GALLERIA, NORD and m.800; a text without groups gives
// itself, trimmed.
std::vector<std::string> board_groups(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while ((p = text.find('(', p)) != std::string::npos) {
    const size_t q = text.find(')', p);
    if (q == std::string::npos) break;
    out.push_back(trim(text.substr(p + 1, q - p - 1)));
    p = q + 1;
  }
  if (out.empty() && !trim(text).empty()) out.push_back(trim(text));
  return out;
}

size_t profile_cells(const loaded_scenario& s) {
  // A route of 100 cells and 4020 m gives min(97, ceil(80.4)) = 81 profile cells.
  const size_t n = s.cells.size() >= 3 ? s.cells.size() - 3 : 0;
  return std::min(n, static_cast<size_t>(std::ceil(s.length() / 50.0)));
}

std::vector<int> station_rows(const loaded_scenario& s) {
  // The station rule matches the one service applies to the compiled state, here read from the
  // loaded table.
  std::vector<bool> texts(righe_tabella_sim, false);
  for (const cella& c : s.cells) {
    if (c.tipo == oggetto::cartello_indicatore && c.dato1 >= 0 && c.dato1 < righe_tabella_sim) texts[static_cast<size_t>(c.dato1)] = true;
  }
  std::vector<int> out;
  for (int r = riga_prima_stazione; r <= riga_primo_testo; ++r) {
    const record_sim& x = s.table[static_cast<size_t>(r)];
    const bool empty = !x.tipo && !x.inizio && !x.fine && !x.progressiva && x.testo.empty() &&
                       !x.orario && !x.b1;
    if (!texts[static_cast<size_t>(r)] && !empty) out.push_back(r);
  }
  return out;
}

namespace {

std::string place(const SourceLocation& l) {
  if (l.file.empty()) return {};
  // Without a line, the place is the file alone; without a file it is empty.
  return l.line > 0 ? l.file + ":" + std::to_string(l.line) : l.file;
}

std::string clock_time(int32_t seconds) {
  char buf[40];
  // Negative times print as 00:00:00; 3725 s prints 01:02:05.
  const int32_t s = seconds < 0 ? 0 : seconds;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

// The values of a row as the table of the formats names them, each with
// its unit: `shown` holds them in the order of the keyword's values.
std::vector<std::pair<std::string, std::string>> named_values(formats::Keyword k,
                                                              const std::vector<std::string>& shown) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto& values = formats::entry(k).values;
  // Pairs stop at the shorter list, so surplus shown values or names are dropped.
  for (size_t i = 0; i < shown.size() && i < values.size(); ++i) {
    const formats::Value& v = values[i];
    out.emplace_back(std::string(v.name), v.unit.empty() ? shown[i] : shown[i] + " " + std::string(v.unit));
  }
  return out;
}

}  // namespace

std::vector<route_object> route_objects(const loaded_scenario& s) {
  std::vector<route_object> out;
  const auto& cells = s.cells;
  const size_t n = cells.size();
  auto origin = [&](size_t c) {
    return c < s.cell_origin.size() ? place(s.cell_origin[c]) : std::string{};
  };
  auto derived = [&](size_t c) {
    // Without a derived list, any 180 km/h speed board counts as derived.
    if (!s.derived.empty()) return c < s.derived.size() && s.derived[c];
    return cells[c].tipo == oggetto::cartello_velocita && cells[c].dato1 == 180;
  };
  // Signals, boards and slow-down marks sit one cell after the cell that
  // holds their position; speed boards and stretches in that cell.
  auto after = [](size_t c) { return static_cast<int32_t>(50 * (static_cast<int64_t>(c) - 1)); };
  auto in = [](size_t c) { return static_cast<int32_t>(50 * static_cast<int64_t>(c)); };
  // The row written for cell c, by the names of keyword k; nothing when
  // the rows are not known.
  auto written = [&](size_t c, formats::Keyword k) {
    // Tunnels are keyed apart because a tunnel's first cell may also hold a signal with its own
    // written row.
    const auto& rows = k == formats::Keyword::montagna ? s.written_by_tunnel : s.written_by_cell;
    const auto w = rows.find(static_cast<int32_t>(c));
    return w == rows.end() ? std::vector<std::pair<std::string, std::string>>{} : named_values(k, w->second);
  };
  // emplace keeps the first cell for a row, as service does for stop points.
  std::map<int32_t, int32_t> stop_points;  // table row -> its stop point's cell

  for (size_t c = 0; c < n; ++c) {
    const cella& x = cells[c];
    route_object o;
    o.cell = static_cast<int32_t>(c);
    o.origin = origin(c);
    switch (x.tipo) {
      case oggetto::segnale: {
        o.kind = object_kind::signal;
        o.metre = o.end_metre = after(c);
        o.values = written(c, formats::Keyword::segnale);
        if (o.values.empty()) {
          o.values = {{"dato1", std::to_string(x.dato1)}, {"dato2", std::to_string(x.dato2)},
                      {"dato3", std::to_string(x.dato3)}, {"dato4", std::to_string(x.dato4)},
                      {"tempo", std::to_string(x.tempo)}};
        }
        break;
      }
      case oggetto::inizio_rallentamento: {
        o.kind = object_kind::slowdown;
        o.metre = after(c);
        // The end is the next end mark, even past another start; with none, end_metre equals metre
        // and the length reads 0 m.
        size_t e = c + 1;
        while (e < n && cells[e].tipo != oggetto::fine_rallentamento) ++e;
        o.end_metre = e < n ? after(e) : o.metre;
        o.name = std::to_string(x.dato1) + " km/h";
        o.values = written(c, formats::Keyword::rallentamento);
        if (o.values.empty()) {
          o.values = {{"v", std::to_string(x.dato1) + " km/h"},
                      {"length", std::to_string(o.end_metre - o.metre) + " m"},
                      {"dato2", std::to_string(x.dato2)},
                      {"dato3", std::to_string(x.dato3)}};
        }
        break;
      }
      case oggetto::avviso_rallentamento:
        o.kind = object_kind::warning_board;
        o.metre = o.end_metre = after(c);
        o.name = std::to_string(x.dato1) + " km/h";
        o.values = {{"speed ahead", std::to_string(x.dato1) + " km/h"}};
        break;
      case oggetto::preavviso_rallentamento:
        o.kind = object_kind::advance_mark;
        o.metre = o.end_metre = in(c);
        o.name = std::to_string(x.dato1);
        o.values = {{"mark", std::to_string(x.dato1)}};
        break;
      case oggetto::indicatore_v_max:
        o.kind = object_kind::speed_indicator;
        o.metre = o.end_metre = after(c);
        // Labelled by its three speeds in km/h (vas, vbs, vcs).
        for (int16_t d : {x.dato1, x.dato2, x.dato3}) o.name += std::to_string(valori_indicatore(d).first) + " ";
        o.name += "km/h";
        o.values = written(c, formats::Keyword::indicatori_v);
        if (o.values.empty()) {
          o.values = {{"dato1", std::to_string(x.dato1)}, {"dato2", std::to_string(x.dato2)},
                      {"dato3", std::to_string(x.dato3)}, {"dato4", std::to_string(x.dato4)}};
        }
        break;
      case oggetto::cartello_velocita:
      case oggetto::cartello_senza_velocita:
        o.kind = x.tipo == oggetto::cartello_velocita && derived(c) ? object_kind::derived_board : object_kind::abbattimento;
        o.derived = o.kind == object_kind::derived_board;
        o.metre = o.end_metre = in(c);
        o.name = x.tipo == oggetto::cartello_velocita ? std::to_string(x.dato1) : "no speed";
        // A derived board shows its stored speed, since it has no written row of its own.
        if (!o.derived) o.values = written(c, formats::Keyword::abbattimento);
        if (o.values.empty()) {
          o.values = {{"speed", x.tipo == oggetto::cartello_velocita ? std::to_string(x.dato1) + " km/h" : "none"}};
        }
        break;
      case oggetto::cartello_indicatore: {
        o.kind = object_kind::text_board;
        o.metre = o.end_metre = after(c);
        std::string text;
        if (x.dato1 >= 0 && x.dato1 < righe_tabella_sim) {
          const auto r = static_cast<size_t>(x.dato1);
          for (const auto& g : board_groups(s.table[r].testo)) {
            if (!text.empty()) text += ' ';
            text += g;
          }
          // A board without a known cell origin takes the place of its table row.
          if (o.origin.empty()) o.origin = place(s.row_origin[r]);
        }
        o.name = text;
        o.values = named_values(formats::Keyword::cartello_indicatore,
                                {std::to_string(o.metre),
                                 x.dato1 >= 0 && x.dato1 < righe_tabella_sim ? s.table[static_cast<size_t>(x.dato1)].testo
                                                                            : std::string()});
        o.values.emplace_back("table row", std::to_string(x.dato1));
        break;
      }
      case oggetto::arresto_stazione:
        stop_points.emplace(x.dato1, static_cast<int32_t>(c));
        // Stop points and unlisted kinds add no object here, but the approach-mark check below
        // still runs for every cell.
        o.cell = -1;
        break;
      default:
        o.cell = -1;
    }
    if (o.cell >= 0) out.push_back(std::move(o));
    if (x.avvicinamento != 0) {
      route_object a;
      a.kind = object_kind::approach_mark;
      a.cell = static_cast<int32_t>(c);
      a.metre = a.end_metre = in(c);
      a.origin = origin(c);
      a.name = std::to_string(x.avvicinamento);
      a.values = {{"value", std::to_string(x.avvicinamento)},
                  {"before", x.avvicinamento > 80 && x.avvicinamento <= 84 ? "a stop point" : "a signal"}};
      out.push_back(std::move(a));
    }
  }

  // Tunnels: runs of cells whose galleria is not 0, named by a text board
  // "(GALLERIA)(NAME)..." standing just before them.
  for (size_t c = 0; c < n;) {
    if (cells[c].galleria == 0) {
      ++c;
      continue;
    }
    size_t e = c;
    while (e + 1 < n && cells[e + 1].galleria != 0) ++e;
    route_object o;
    o.kind = object_kind::tunnel;
    o.cell = static_cast<int32_t>(c);
    o.metre = in(c);
    // The end lies one cell past the last tunnel cell: cells 40 to 45 give 2000 to 2300 m, a
    // length of 300 m.
    o.end_metre = in(e + 1);
    o.origin = origin(c);
    std::string name;
    // Cells c - 4 to c + 1 are scanned. The first group must be exactly "GALLERIA", and the last
    // matching board wins, unlike the case-blind first match in service.
    for (size_t k = c > 4 ? c - 4 : 0; k <= c + 1 && k < n; ++k) {
      if (cells[k].tipo != oggetto::cartello_indicatore) continue;
      const int row = cells[k].dato1;
      if (row < 0 || row >= righe_tabella_sim) continue;
      const auto g = board_groups(s.table[static_cast<size_t>(row)].testo);
      if (g.size() >= 2 && g[0] == "GALLERIA") name = g[1];
    }
    o.name = name;
    o.values = written(c, formats::Keyword::montagna);
    // The kind, name and length come after the written values, so they always appear.
    if (o.values.empty()) o.values.emplace_back("kind", std::to_string(cells[c].galleria));
    o.values.emplace_back("name", name.empty() ? "(no board)" : name);
    o.values.emplace_back("length", std::to_string(o.end_metre - o.metre) + " m");
    out.push_back(std::move(o));
    c = e + 1;
  }

  for (int r : station_rows(s)) {
    const record_sim& row = s.table[static_cast<size_t>(r)];
    route_object o;
    o.kind = object_kind::station;
    o.metre = o.end_metre = row.progressiva;
    o.name = trim(row.testo);
    o.origin = place(s.row_origin[static_cast<size_t>(r)]);
    if (const auto w = s.written_by_row.find(r); w != s.written_by_row.end()) {
      o.values = named_values(formats::Keyword::stazione, w->second);
    } else {
      o.values = {{"kind", std::to_string(row.tipo)}};
    }
    // The stop area is taken straight from the row's inizio and fine.
    o.stop_area = {{row.inizio, row.fine}};
    o.values.emplace_back("stop area", std::to_string(row.inizio) + " - " + std::to_string(row.fine) + " m");
    if (const auto p = stop_points.find(r); p != stop_points.end()) {
      // A station whose row has no stop-point cell gets no stop point and no such read-out line.
      o.stop_point = in(static_cast<size_t>(p->second));
      o.values.emplace_back("stop point", std::to_string(*o.stop_point) + " m");
    }
    o.values.emplace_back("time", clock_time(row.orario));
    o.values.emplace_back("table row", std::to_string(r));
    out.push_back(std::move(o));
  }
  // For equal metres the stable sort keeps the pass order: cell objects, then tunnels, then
  // stations.
  std::stable_sort(out.begin(), out.end(),
                   [](const route_object& a, const route_object& b) { return a.metre < b.metre; });
  return out;
}

}  // namespace scenario::drawing
