// The checks of a scenario that compiled without error, beyond the compile's
// own: the timetable against the speed limits, the station names as the crew
// documents print them, and the card and the order an author keeps beside
// the sources. `check` and `compile` both run them, so the two tell the same.
#pragma once

#include <string>

#include "crew/service.h"
#include "model/diagnostics.h"
#include "model/model.h"
#include "platform/file_system.h"

namespace scenario::crew {

// Columns the timetable card gives a station's name: its table row, and the
// "da:" and "a:" boxes of its header for the first and the last timed station.
inline constexpr std::size_t kCardNameColumns = 28;
inline constexpr std::size_t kCardHeaderColumns = 22;

// A warning (name-cut) for each station whose name the timetable card cuts,
// at the name on its row of the service description (`service_file`,
// `service_text`).
Diagnostics check_stations(const service& sv, const std::string& service_file, const std::string& service_text);

struct scenario_checks {
  Diagnostics diagnostics;             // in the order: timetable, names, documents
  std::string running_times = "null";  // the running-time table as JSON
};

// Every check above of the compiled state `s`, whose sources are in `folder`.
// With `kept_documents` the card and the order found in `folder` are checked
// too (a missing one is no problem of the sources).
scenario_checks check_compiled(const stato_compilazione& s, FileSystem& fs, const std::string& folder,
                               bool kept_documents);

}  // namespace scenario::crew
