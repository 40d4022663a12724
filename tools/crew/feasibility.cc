/*
 * Checks a timetable against what the train can run. For each pair of consecutive timed stations
 * it computes a lower bound, with every cell at its limit, and an estimate, with acceleration and
 * braking from stand to stand, and rates the scheduled time against both. An infeasible stretch is
 * pointed at the source row that costs it most. service_rows reads the service text only for the
 * line numbers of station, speed and slow-down rows. The results can also be given as JSON or as a
 * fixed-width table.
 */
#include "crew/feasibility.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

#include "documents/layout.h"
#include "model/formats.h"
#include "text/escaping.h"

namespace scenario::crew {

namespace {

// Metres between two points of the estimate's speed profile.
constexpr int32_t kStep = 10;

// Converts km/h to m/s: 72 km/h is 20 m/s.
double metres_per_second(int kmh) { return kmh / 3.6; }

// Seconds to run [from, to] with every cell at its limit, on a stretch whose
// limits are all above 0 km/h (one at 0 cannot be run at all).
double time_at_limits(const service& sv, int32_t from, int32_t to) {
  double t = 0;
  // Cells are 50 m, and only the part of each cell inside [from, to] counts. For from=120 and
  // to=260, cell 2 gives 30 m, cells 3 and 4 give 50 m each, and cell 5 gives 10 m. Cells at 0
  // km/h add nothing.
  for (int32_t c = from / 50; c * 50 < to; ++c) {
    const int32_t piece = std::min(to, c * 50 + 50) - std::max(from, c * 50);
    const int v = sv.cell_speed(c);
    if (piece > 0 && v > 0) t += piece / metres_per_second(v);
  }
  return t;
}

// Seconds to run [from, to] from to stand to to stand.
double estimated_time(const service& sv, int32_t from, int32_t to, const running_rates& p) {
  if (to <= from) return 0;
  // Points every kStep metres, the last clamped to `to`: from 0 to 25 gives n=3 and points 0, 10,
  // 20, 25.
  const int32_t n = (to - from + kStep - 1) / kStep;
  std::vector<double> x(static_cast<size_t>(n) + 1), v(static_cast<size_t>(n) + 1);
  int highest = 0;
  for (int32_t c = from / 50; c * 50 <= to; ++c) highest = std::max(highest, sv.cell_speed(c));
  // A cell at 0 km/h falls back to the highest limit over the stretch, which includes the cell
  // holding `to`.
  const auto limit = [&](double metre) {
    const int k = sv.cell_speed(static_cast<int32_t>(std::floor(metre / 50)));
    return metres_per_second(k > 0 ? k : highest);
  };
  for (int32_t i = 0; i <= n; ++i) {
    x[static_cast<size_t>(i)] = std::min<double>(to, from + static_cast<double>(i) * kStep);
    // At to change of limit the train is under both.
    const double m = x[static_cast<size_t>(i)];
    // Sampling half a metre back as well makes a point that lies on a change of limit take the
    // lower of the two cells.
    v[static_cast<size_t>(i)] = std::min(limit(m), limit(std::max<double>(from, m - 0.5)));
  }
  v.front() = 0;
  v.back() = 0;
  // The forward pass caps each speed by what acceleration allows from the previous point (v² = u²
  // + 2as). The backward pass caps it by what braking allows in order to reach the next. From
  // stand at 0.5 m/s² over 10 m: sqrt(2·0.5·10) ≈ 3.16 m/s.
  for (size_t i = 1; i < v.size(); ++i) {
    v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + 2 * p.acceleration * (x[i] - x[i - 1])));
  }
  for (size_t i = v.size() - 1; i-- > 0;) {
    v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + 2 * p.braking * (x[i + 1] - x[i])));
  }
  // Constant acceleration between two points: time is distance over the
  // mean of the two speeds.
  double t = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    const double sum = v[i - 1] + v[i];
    // 10 m from 0 to 3.16 m/s takes 2·10/3.16 ≈ 6.3 s. Two neighbouring points both at 0 add
    // nothing.
    if (sum > 0) t += 2 * (x[i] - x[i - 1]) / sum;
  }
  return t;
}

}  // namespace

service_rows::service_rows(const std::string& text) {
  // Lines are counted from 1 and split on \r\n, \r or \n. A line without a comma is skipped.
  int line = 1;
  size_t start = 0;
  const auto trimmed = [](std::string t) {
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    return t;
  };
  // `<=` lets an empty text, or one ending in a line break, still pass once through the final
  // empty line.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string l = text.substr(start, end - start);
    const size_t first_comma = l.find(',');
    const std::string keyword = trimmed(l.substr(0, first_comma));
    const size_t comma = l.rfind(',');
    if (comma != std::string::npos) {
      if (formats::matches(keyword, formats::entry(formats::Keyword::stazione))) {
        // A station row's name is the trimmed text after the last comma. Its column is 1-based, at
        // the name's first non-blank character.
        const size_t name_start = l.find_first_not_of(" \t", comma + 1);
        stations_.push_back({trimmed(l.substr(comma + 1)), line,
                             static_cast<int>(name_start == std::string::npos ? comma + 2 : name_start + 1)});
      } else {
        const size_t second = l.find(',', first_comma + 1);
        // Speed and slow-down rows keep the number between the first and second commas as their
        // position. Text that is not a number reads as 0.
        const long value = std::strtol(l.substr(first_comma + 1, second - first_comma - 1).c_str(), nullptr, 10);
        if (formats::matches(keyword, formats::entry(formats::Keyword::velocita))) {
          speeds_.push_back({static_cast<int32_t>(value), line});
        } else if (formats::matches(keyword, formats::entry(formats::Keyword::rallentamento))) {
          slowdowns_.push_back({static_cast<int32_t>(value), line});
        }
      }
    }
    if (end == text.size()) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++line;
  }
}

std::pair<int, int> service_rows::station(const std::string& name) const {
  for (const auto& r : stations_) {
    if (r.name == name) return {r.line, r.column};
  }
  return {0, 0};
}

int service_rows::speed_row(int32_t cell) const {
  // Rows are read in chainage order; the last one whose cell is at or before
  // `cell` sets its limit.
  int line = 0;
  for (const auto& r : speeds_) {
    if (near(r.position / 50.0) <= cell) line = r.line;
  }
  return line;
}

// Gives the slow-down row whose position is nearest to `start`. On a tie the earlier row wins, and
// it gives 0 when there are no slow-down rows.
int service_rows::slowdown_row(int32_t start) const {
  int line = 0;
  int32_t best = std::numeric_limits<int32_t>::max();
  for (const auto& r : slowdowns_) {
    const int32_t off = std::abs(r.position - start);
    if (off < best) {
      best = off;
      line = r.line;
    }
  }
  return line;
}

namespace {

// The row that costs the stretch [from, to] the most time against its
// highest limit: a speed row, or a slow-down where one lowers the limit.
// Where the limit falls to 0 km/h, the row that sets it there.
std::optional<RelatedLocation> limiting_row(const service& sv, const stretch& t, const service_rows& rows,
                                            const std::string& service_file) {
  if (service_file.empty()) return std::nullopt;
  // The bool tells a slow-down row from a speed row, since both are keyed by their line.
  std::map<std::pair<bool, int>, double> cost;  // (slow-down, line) -> seconds lost
  std::map<std::pair<bool, int>, int> speed;
  int highest = 0;
  for (int32_t c = t.start / 50; c * 50 < t.end; ++c) highest = std::max(highest, sv.cell_speed(c));
  for (int32_t c = t.start / 50; c * 50 < t.end; ++c) {
    // Cells ending at or before the standstill are skipped. With a standstill, the first cell
    // looked at is therefore the one at 0 km/h, which is charged infinity and ends the loop.
    if (t.standstill >= 0 && c * 50 + 50 <= t.standstill) continue;
    const int v = sv.cell_speed(c);
    std::pair<bool, int> key{false, rows.speed_row(c)};
    // A cell below the service's limit at its start is taken as lowered by a slow-down.
    if (v < sv.speed_at(c * 50)) {
      // The marks run from the cell after the start's to the cell after the
      // end's: the slowed cell belongs to the last slow-down starting at or
      // before it.
      int32_t start = -1;
      for (const service_slowdown& r : sv.slowdowns()) {
        if (r.start <= c * 50 && r.start > start) start = r.start;
      }
      if (start >= 0) key = {true, rows.slowdown_row(start)};
    }
    if (key.second == 0) continue;
    speed[key] = v;
    if (v == 0) {
      cost[key] = std::numeric_limits<double>::infinity();
      break;
    }
    const int32_t piece = std::min(t.end, c * 50 + 50) - std::max(t.start, c * 50);
    // 50 m at 60 km/h against a highest limit of 120 km/h: 3.0 s − 1.5 s = 1.5 s lost.
    cost[key] += piece / metres_per_second(v) - piece / metres_per_second(highest);
  }
  if (cost.empty()) return std::nullopt;
  // Ties go to the first key in map order: speed rows before slow-downs, then by line.
  const auto most = std::max_element(cost.begin(), cost.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const int v = speed[most->first];
  std::string message;
  if (v == 0) {
    message = "the limit of 0 km/h that stops the train is set here";
  } else if (most->second < 0.5) {
    message = "the limit of " + std::to_string(v) + " km/h in force over the stretch is set here";
  } else {
    message = std::string(most->first.first ? "this slow-down's " : "this row's ") + std::to_string(v) +
              " km/h costs the stretch most: " + duration_text(most->second) + " more than at its highest limit of " +
              std::to_string(highest) + " km/h";
  }
  return RelatedLocation{{service_file, most->first.second, 0}, message};
}

}  // namespace

std::string duration_text(double seconds) {
  // Rounded to whole seconds, with negatives clamped to 0: 125.4 gives "2 min 5 s", and 59.6
  // rounds to 60 and gives "1 min 0 s".
  const long s = std::lround(std::max(0.0, seconds));
  if (s < 60) return std::to_string(s) + " s";
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

feasibility check_timetable(const service& sv, const running_rates& p,
                            const std::string& service_file, const std::string& service_text) {
  feasibility e;
  const service_rows rows(service_text);
  const auto stations = sv.timed_stations();
  // Only timed stations bound stretches, so untimed stations fall inside one.
  for (size_t k = 1; k < stations.size(); ++k) {
    const service_station& from = *stations[k - 1];
    const service_station& to = *stations[k];
    stretch t;
    t.from = from.name;
    t.to = to.name;
    t.start = from.stop_point;
    t.end = to.stop_point;
    t.scheduled = to.arrival - from.departure;
    // The first cell at 0 km/h marks the standstill, clamped to the stretch's start. A standstill
    // makes bound and estimate infinite, so any non-negative schedule is then infeasible.
    for (int32_t c = t.start / 50; c * 50 < t.end && t.standstill < 0; ++c) {
      if (sv.cell_speed(c) == 0) t.standstill = std::max(t.start, c * 50);
    }
    if (t.standstill >= 0) {
      t.bound = t.estimate = std::numeric_limits<double>::infinity();
    } else {
      t.bound = time_at_limits(sv, t.start, t.end);
      t.estimate = estimated_time(sv, t.start, t.end, p);
    }

    Diagnostic d;
    d.where = {service_file, rows.station(to.name).first, 0};
    d.position = to.position;
    const std::string between = "from " + from.name + " to " + to.name;
    // Tests run in order: a negative time, then below the bound (error), then below the estimate
    // (note). At or above the estimate there is no diagnostic, but the stretch is still recorded.
    if (t.scheduled < 0) {
      t.verdict = stretch::rating::backwards;
      d.severity = Severity::kWarning;
      d.code = "timetable-backwards";
      d.message = "times go backwards at " + to.name + ": it arrives at " + ore_minuti(to.arrival) +
                  ", before the departure from " + from.name + " at " + ore_minuti(from.departure);
    } else if (t.scheduled < t.bound) {
      t.verdict = stretch::rating::infeasible;
      d.severity = Severity::kError;
      d.code = "timetable-infeasible";
      // The bound is rounded up, so the message never understates it. The tight message shows the
      // estimate to the nearest 10 s.
      d.message = t.standstill >= 0
                      ? "infeasible " + between + ": the speed limit is 0 km/h from " +
                            std::to_string(t.standstill) + " m, so the train cannot run this stretch"
                      : "infeasible " + between + ": " + duration_text(t.scheduled) + " scheduled, at least " +
                            duration_text(std::ceil(t.bound)) + " needed at the speed limits";
      if (auto row = limiting_row(sv, t, rows, service_file)) d.related.push_back(std::move(*row));
    } else if (t.scheduled < t.estimate) {
      t.verdict = stretch::rating::tight;
      d.severity = Severity::kNote;
      d.code = "timetable-tight";
      d.message = "tight " + between + ": " + duration_text(t.scheduled) + " scheduled, about " +
                  duration_text(std::round(t.estimate / 10) * 10) + " needed";
    }
    if (t.verdict != stretch::rating::ok) e.diagnostics.push_back(std::move(d));
    e.stretches.push_back(std::move(t));
  }
  return e;
}

feasibility check_timetable(const stato_compilazione& s, const running_rates& p,
                            const std::string& service_file, const std::string& service_text) {
  return check_timetable(service(s), p, service_file, service_text);
}

namespace {

const char* verdict_name(stretch::rating g) {
  switch (g) {
    case stretch::rating::tight: return "tight";
    case stretch::rating::infeasible: return "infeasible";
    case stretch::rating::backwards: return "backwards";
    case stretch::rating::ok: break;
  }
  return "ok";
}

// A figure of the JSON output; an infinite one (a stretch at 0 km/h) is null.
std::string one_decimal(double x) {
  // %.1f would print an infinite value as "inf", which is not JSON.
  if (!std::isfinite(x)) return "null";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", x);
  return b;
}

}  // namespace

std::string running_times_json(const feasibility& e, const running_rates& p) {
  std::string o = "{\"acceleration\": " + one_decimal(p.acceleration) +
                  ", \"braking\": " + one_decimal(p.braking) + ", \"stretches\": [";
  for (size_t i = 0; i < e.stretches.size(); ++i) {
    const stretch& t = e.stretches[i];
    o += (i ? ", " : "") + std::string("{\"from\": ") + tool::json_string(t.from) +
         ", \"to\": " + tool::json_string(t.to) + ", \"start\": " + std::to_string(t.start) +
         ", \"end\": " + std::to_string(t.end) + ", \"scheduled\": " + std::to_string(t.scheduled) +
         ", \"bound\": " + one_decimal(t.bound) + ", \"estimate\": " + one_decimal(t.estimate) +
         ", \"verdict\": \"" + verdict_name(t.verdict) + "\"}";
  }
  return o + "]}";
}

std::string running_times_table(const feasibility& e) {
  std::string o;
  char b[256];
  std::snprintf(b, sizeof b, "%-28s %-28s %7s %9s %7s %8s  %s\n", "from", "to", "metres", "scheduled",
                "bound", "estimate", "verdict");
  o += b;
  for (const auto& t : e.stretches) {
    // Names are cut to 28 characters so the columns stay aligned.
    std::snprintf(b, sizeof b, "%-28.28s %-28.28s %7d %9d %7.0f %8.0f  %s\n", t.from.c_str(), t.to.c_str(),
                  t.end - t.start, t.scheduled, t.bound, t.estimate, verdict_name(t.verdict));
    o += b;
  }
  return o;
}

}  // namespace scenario::crew
