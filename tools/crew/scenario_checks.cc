/*
 * Runs the checks on a compiled scenario that go beyond the compile itself. check_compiled reads
 * the service description from the scenario folder and builds a service from the compiled state.
 * It runs the timetable check and the station-name check on that one service, then, only with
 * kept_documents, the document checks. The diagnostics keep that order, and the running-time table
 * is serialised from the same feasibility result the timetable diagnostics came from.
 */
#include "crew/scenario_checks.h"

#include "crew/feasibility.h"
#include "crew/verify.h"
#include "model/file_names.h"

namespace scenario::crew {

Diagnostics check_stations(const service& sv, const std::string& service_file, const std::string& service_text) {
  Diagnostics out;
  const service_rows rows(service_text);
  const auto timed = sv.timed_stations();
  for (const service_station& st : sv.stations()) {
    const auto [line, column] = rows.station(st.name);
    // A station counts as a header station when it is the first or the last timed one, compared by
    // address against the pointers timed_stations returns; with no timed station, no name is
    // judged against the header width.
    const bool in_header = !timed.empty() && (&st == timed.front() || &st == timed.back());
    // A header station gets the narrower header room (22) instead of the table room (28). For
    // example, a 25-character name at the first timed station is cut, though it would fit a table
    // row.
    const std::size_t room = in_header ? kCardHeaderColumns : kCardNameColumns;
    if (st.name.size() <= room) continue;
    Diagnostic d;
    d.severity = Severity::kWarning;
    d.code = "name-cut";
    d.where = {service_file, line, column};
    d.source_text = st.name;
    d.position = st.position;
    d.message = "the station name " + st.name + " has " + std::to_string(st.name.size()) +
                " characters; the timetable card shows the first " + std::to_string(room) + " (" +
                st.name.substr(0, room) + ")";
    // A header name over 28 characters is cut in both places, so both widths are named; one of 23
    // to 28 characters is cut only in the header.
    if (in_header && st.name.size() > kCardNameColumns) {
      d.message += " in its header and the first " + std::to_string(kCardNameColumns) + " in its table";
    } else if (in_header) {
      d.message += " in its header";
    }
    out.push_back(std::move(d));
  }
  return out;
}

scenario_checks check_compiled(const stato_compilazione& s, FileSystem& fs, const std::string& folder,
                               bool kept_documents) {
  scenario_checks out;
  const running_rates rates;
  const std::string service_file = join_path(folder, nomi::treno_txt(s.nome_linea, s.nome_treno));
  std::string service_text;
  (void)fs.read(service_file, &service_text);
  const service sv(s);
  const feasibility timetable = check_timetable(sv, rates, service_file, service_text);
  out.diagnostics = timetable.diagnostics;
  for (Diagnostic& d : check_stations(sv, service_file, service_text)) out.diagnostics.push_back(std::move(d));
  if (kept_documents) {
    for (Diagnostic& x : check_documents(s, fs, folder)) {
      // Missing card or order documents are dropped here, since the scenario header treats their
      // absence as no fault of the sources.
      if (x.code != "card-absent" && x.code != "order-absent") out.diagnostics.push_back(std::move(x));
    }
  }
  out.running_times = running_times_json(timetable, rates);
  return out;
}

}  // namespace scenario::crew
