// What a compiled scenario places along its route, as plain data for the
// drawings: every object with its kind, position, values and, when the
// sources were compiled too, the file and line of the row that placed it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/kilometre_posts.h"
#include "model/diagnostics.h"
#include "model/model.h"

namespace scenario::drawing {

// The three binary files of a scenario, decoded, with what is known of where
// their contents came from.
struct loaded_scenario {
  std::array<record_sim, righe_tabella_sim> table{};
  std::vector<cella> cells;
  matrice_punti plan;
  // The place of the row behind each cell and each table row, when the
  // sources were compiled; empty (or an empty file) when unknown.
  std::vector<SourceLocation> cell_origin;
  std::array<SourceLocation, righe_tabella_sim> row_origin{};
  // Cells whose object the derivation rules placed or changed; empty when
  // not known (no sources), and then a speed board of 180 km/h is taken as
  // derived, that being the only speed the rules give.
  std::vector<bool> derived;
  // Faults of the compile and misfits between the files; shown as a banner.
  Diagnostics diagnostics;
  // The values of the rows behind the objects as an author writes them, in
  // the order of their keyword's values in the table of the formats: by the
  // cell of a signal, a speed-indicator board, a slow-down's start or a
  // speed board; by a tunnel's first cell (which may hold a signal too);
  // by the table row of a station. They are the decompile's reading of the
  // files, whose inverses of the stored forms are the compiler's, and are
  // filled by the commands (the drawing does not reach the decompile).
  // Empty: the read-outs show the stored fields.
  std::map<int32_t, std::vector<std::string>> written_by_cell, written_by_tunnel, written_by_row;

  int32_t length() const { return std::max<int32_t>(0, table[riga_treno].fine); }
};

enum class object_kind {
  station,
  signal,
  tunnel,
  text_board,       // text board (code 14)
  speed_indicator,  // speed-indicator board (code 6)
  abbattimento,     // "abbattimento" point: speed board (12) or board without a speed (13)
  derived_board,    // speed board the derivation rules added (12)
  slowdown,         // slow-down, start (3) to end (2)
  warning_board,    // warning board of a slow-down (4)
  advance_mark,     // advance mark of a slow-down (5)
  approach_mark,    // approach mark before a signal or a stop point
};

// The drawing's kinds, in the order of the view's layers: the stable English
// name (a class and a layer name, and the `picture` of the table of object
// kinds), the caption of legends and read-outs, the view's layer title and
// its colour, the words of the plot's count ("2 tunnels"; kinds without them
// are not counted) and the plot legend's marker, drawn at (5, 0). The view's
// page and the plot's legend and count are made from this table; nothing else
// lists them.
struct kind_info {
  object_kind kind;
  const char* name;
  const char* caption;
  const char* layer;
  const char* colour;
  const char* one;
  const char* many;
  const char* legend_marker;
};
inline constexpr kind_info kinds[] = {
    {object_kind::station, "station", "station", "Stations", "#1f5fbf", "station", "stations",
     "<circle cx=\"5\" cy=\"0\" r=\"4.5\" fill=\"#fff\" stroke=\"#1f5fbf\" stroke-width=\"2.5\"/>"},
    {object_kind::signal, "signal", "signal", "Signals", "#c0392b", "signal", "signals",
     "<line x1=\"5\" y1=\"-7\" x2=\"5\" y2=\"6\" stroke=\"#c0392b\" stroke-width=\"2\"/>"},
    {object_kind::tunnel, "tunnel", "tunnel", "Tunnels", "#8a5a2b", "tunnel", "tunnels",
     "<line x1=\"-6\" y1=\"0\" x2=\"14\" y2=\"0\" stroke=\"#8a5a2b\" stroke-width=\"7\" stroke-opacity=\"0.75\"/>"},
    {object_kind::slowdown, "slowdown", "slow-down", "Slow-downs", "#ff8c00", "slow-down", "slow-downs",
     "<line x1=\"-6\" y1=\"0\" x2=\"14\" y2=\"0\" stroke=\"#ff8c00\" stroke-width=\"10\" stroke-opacity=\"0.8\"/>"},
    {object_kind::text_board, "text-board", "text board", "Text boards", "#6a1b9a", "text board", "text boards",
     "<rect x=\"1.5\" y=\"-3.5\" width=\"7\" height=\"7\" fill=\"#6a1b9a\"/>"},
    {object_kind::speed_indicator, "speed-indicator", "speed-indicator board", "Speed-indicator boards", "#00838f",
     "speed-indicator board", "speed-indicator boards", "<path d=\"M5,-4 L9,0 L5,4 L1,0 Z\" fill=\"#00838f\"/>"},
    {object_kind::abbattimento, "abbattimento", "abbattimento point", "Abbattimento points", "#2e7d32",
     "abbattimento point", "abbattimento points", "<circle cx=\"5\" cy=\"0\" r=\"3\" fill=\"#2e7d32\"/>"},
    {object_kind::derived_board, "derived-board", "speed board added by the derivation rules", "Derived boards",
     "#777777", "derived speed board", "derived speed boards",
     "<circle cx=\"5\" cy=\"0\" r=\"3\" fill=\"#fff\" stroke=\"#777\"/>"},
    {object_kind::warning_board, "warning-board", "slow-down warning board", "Warning boards", "#d35400",
     "warning board", "warning boards", "<path d=\"M5,-4 L9,3 L1,3 Z\" fill=\"#ff8c00\"/>"},
    {object_kind::advance_mark, "advance-mark", "slow-down advance mark", "Advance marks", "#e67e22", nullptr,
     nullptr, "<line x1=\"5\" y1=\"-4\" x2=\"5\" y2=\"4\" stroke=\"#ff8c00\" stroke-width=\"2\"/>"},
    {object_kind::approach_mark, "approach-mark", "approach mark", "Approach marks", "#5d7fb9", nullptr, nullptr,
     "<line x1=\"5\" y1=\"-4\" x2=\"5\" y2=\"4\" stroke=\"#1f5fbf\" stroke-width=\"1.2\"/>"},
};
inline constexpr int kind_count = static_cast<int>(std::size(kinds));
static_assert(kind_count == static_cast<int>(object_kind::approach_mark) + 1,
              "every object_kind has its row in kinds[]");

// The stable English name of a kind, used as a class and a layer name.
const char* kind_name(object_kind k);
// Its caption, for legends and read-outs.
const char* kind_caption(object_kind k);
// The kinds as the view's script takes them: a JavaScript array of
// [name, layer, colour, caption].
std::string kinds_script();

struct route_object {
  object_kind kind = object_kind::signal;
  int32_t metre = 0;      // route position
  int32_t end_metre = 0;  // end of a stretch (tunnel, slow-down); = metre for a point
  std::string name;       // short label (station or tunnel name, speed, post)
  // The read-out, in order: each value of the row that placed the object,
  // by its name in the table of the formats and with its unit, then what
  // the compile made of it (a station's stop area, a tunnel's name).
  std::vector<std::pair<std::string, std::string>> values;
  std::string origin;  // "file:line" of the row that placed it; empty when unknown
  int32_t cell = -1;
  bool derived = false;
  // A station's stop area (`inizio` .. `fine` of its table row) and the
  // route position of its stop point; none for other kinds, and no stop
  // point where the route holds none for the station.
  std::optional<std::pair<int32_t, int32_t>> stop_area;
  std::optional<int32_t> stop_point;
};

// Every object, sorted by position (stations by their position, stretches by
// their start). Texts are as stored (8-bit); positions are metres.
std::vector<route_object> route_objects(const loaded_scenario& s);

// Rows 1 .. 80 that hold a station: neither a text-board row nor empty.
std::vector<int> station_rows(const loaded_scenario& s);

// The groups "(...)" of a text board's text, trimmed; the whole text when it
// has none.
std::vector<std::string> board_groups(const std::string& text);
std::string trim(const std::string& s);

// Speed (km/h) and gradient (per mille, signed) of cell c.
inline int speed_kmh(const cella& c) { return c.velocita * 5; }
inline int gradient_per_mille(const cella& c) { return static_cast<int>(c.pendenza) - 100; }

// Cells that hold the route's profiles: the route's own, without the run-off
// and never the last three cells, which no reader fills.
size_t profile_cells(const loaded_scenario& s);

}  // namespace scenario::drawing
