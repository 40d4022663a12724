/*
 * Renders a loaded scenario as one SVG page of fixed width: title and object counts, a diagnostics
 * banner, a legend, the track plan with its markers and labels, lists of what found no label, step
 * charts of speed, gradient and adhesion, and a kilometre axis. svg_page writes the body into b_
 * from top to bottom while a running y tracks the height. draw wraps the body in the header and
 * style sheet at the end, once the height is known. The window (from_, to_, plan_end_) and the
 * plan's scale are set before anything is placed. Every marker enters occ_ before the first label,
 * so labels steer clear of all of them. read_kilometre turns a kilometre typed by the user into a
 * route metre.
 */
#include "drawing/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "drawing/geometry.h"
#include "drawing/labels.h"
#include "drawing/posts.h"
#include "text/escaping.h"

namespace scenario::drawing {

namespace {

using tool::xml_text;

// Page geometry, in SVG user units (pixels).
constexpr double kWidth = 1600;
// Left and right margin of the charts and axis; the plan's frame reaches out to a third of it.
constexpr double kMargin = 70;
// Added on both sides of the plan's width and above and below its height, so labels of objects at
// the plan's edge still fit inside the frame.
constexpr double kLabelRoom = 64;    // kept free around the line for labels
constexpr double kRunoffShown = 1500;  // metres of run-off drawn after the route's end

// Non-finite values print as 0, so no NaN or infinity reaches path data; others round to one
// decimal, 12.345 giving 12.3.
std::string f1(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string metres(int64_t m) { return std::to_string(m) + " m"; }

class svg_page {
 public:
  // occ_ starts with an empty area and is replaced by lay_out_plan; s_ and o_ are references, so
  // the scenario and options must outlive the page.
  svg_page(const loaded_scenario& s, const svg_options& o) : s_(s), o_(o), occ_({}) {}
  svg_result draw();

 private:
  // Plan metres are scaled and shifted onto the page, with y negated because the page's y grows
  // downwards.
  point on_page(double metre) const {
    const point q = plan_.at(metre);
    return {sx_ + scale_ * q.x, sy_ - scale_ * q.y};
  }
  point normal(double metre) const;
  // The charts span the stretch drawn on the plan, run-off included.
  double chart_x(double metre) const {
    // Maps from_..plan_end_ onto the width between the margins: with from_ 0 and plan_end_ 10000,
    // metre 5000 lands at 70 + 1460 * 0.5 = 800. The max with 1 keeps an empty window from
    // dividing by zero.
    return kMargin + (kWidth - 2 * kMargin) * (metre - from_) / std::max(1.0, plan_end_ - from_);
  }
  bool in_window(double m) const { return m >= from_ && m <= plan_end_; }
  bool shows_stop_area(const route_object& o) const;
  std::string path_data(double from, double to) const;
  // The plan's scale and frame; with a negative `top`, the scale only.
  void lay_out_plan(double top);
  void draw_plan();
  void draw_marker(const route_object& o);
  void place_labels(std::vector<std::pair<double, label>> v, bool must_place);
  // A station's stop area along the line and its stop point across it;
  // whether the stop point was drawn.
  bool draw_stop(const route_object& o);
  double list_lines(double y, const std::string& head, const std::vector<std::string>& items);
  bool put_label(double metre, const label& e, bool far, const char* css_class = nullptr);
  void station_strip(double names_y, double top, double bottom);
  double draw_charts(double top);
  double draw_axis(double y);
  double list_unlabelled(double y);

  const loaded_scenario& s_;
  const svg_options& o_;
  std::ostringstream b_;  // the page's body
  turned_plan plan_;
  occupancy occ_;
  chilometrica km_;
  std::vector<route_object> objects_;
  double length_ = 0, from_ = 0, to_ = 0, plan_end_ = 0;
  double scale_ = 1, sx_ = 0, sy_ = 0;
  double plan_top_ = 0, plan_bottom_ = 0;
  int left_out_ = 0;
  std::vector<std::string> unlabelled_posts_;
  // Station and slow-down labels that found no place, with their posts.
  std::vector<std::string> unlabelled_names_;
};

// The normal comes from the chord between points a step before and after `metre`; at 0.05 px per
// metre the step is 200 m, and it never falls below 20 m.
point svg_page::normal(double metre) const {
  // Over some 10 pixels of line each way, whatever the scale.
  const double step = std::max(20.0, 10.0 / std::max(scale_, 1e-9));
  const point a = on_page(metre - step), b = on_page(metre + step);
  double dx = b.x - a.x, dy = b.y - a.y;
  const double n = std::hypot(dx, dy);
  // A chord of zero length on the page falls back to a normal pointing straight up.
  if (n < 1e-9) return {0, -1};
  // Heading right across the page, (1, 0), the normal is (0, -1), above the line.
  dx /= n;
  dy /= n;
  // The left of the direction of travel, on screen (y grows downwards).
  return {dy, -dx};
}

std::string svg_page::path_data(double from, double to) const {
  // One vertex per screen pixel or so: enough for the curves, small enough
  // for the page to load quickly.
  const double step = std::max(1.0, 1.0 / std::max(scale_, 1e-9));
  // The step is one metre or the metres in one pixel, whichever is more, and thinned_line gets the
  // same transform as on_page; the result is an M followed by L commands, or empty when no points
  // come back.
  const auto points = thinned_line(plan_, from, to, step, 1.5, [&](point q) {
    return point{sx_ + scale_ * q.x, sy_ - scale_ * q.y};
  });
  std::string d;
  for (const point& p : points) {
    d += d.empty() ? "M" : " L";
    d += f1(p.x) + "," + f1(p.y);
  }
  return d;
}

void svg_page::lay_out_plan(double top) {
  const rect e = plan_.extent(from_, plan_end_);
  const double w = kWidth - 2 * kMargin - 2 * kLabelRoom;
  // The max with 1 keeps a plan that is a point, or a level straight line, from dividing by zero.
  const double ew = std::max(e.width(), 1.0), eh = std::max(e.height(), 1.0);
  // The frame takes the route's shape: as tall as the plan needs at the
  // width of the page, but at least 160 px (room for labels on a flat line)
  // and at most 720 px (a route that runs mostly across is scaled down).
  const double h = std::clamp(w * eh / ew, 160.0, 720.0);
  // The usable width w is 1600 - 140 - 128 = 1332 px; for a window 20000 m wide and 2000 m tall,
  // 1332 * 2000 / 20000 = 133.2 is raised to 160, and the scale is min(0.0666, 0.08) = 0.0666 px
  // per metre, so the width governs.
  scale_ = std::min(w / ew, h / eh);
  // draw calls this first with -1, so that shows_stop_area can use the scale before the frame's
  // top is known.
  if (top < 0) return;
  plan_top_ = top;
  plan_bottom_ = top + h + 2 * kLabelRoom;
  // The offsets centre the scaled extent in the frame; y uses the extent's top edge because
  // on_page negates y.
  sx_ = kMargin + kLabelRoom + (w - scale_ * ew) / 2 - scale_ * e.x0;
  sy_ = top + kLabelRoom + (h - scale_ * eh) / 2 + scale_ * e.y1;
  // A fresh occupancy covering the frame: anything entered in occ_ before this call is dropped, so
  // the plan must be drawn after it.
  occ_ = occupancy({kMargin / 3, plan_top_, kWidth - kMargin / 3, plan_bottom_});
}

// Writes one object's marker with a tooltip giving its kind, name, metre, post and values.
// Signals, stations and boards enter occ_ so no label covers them; advance and approach marks and
// stretches do not, so labels may lie over them.
void svg_page::draw_marker(const route_object& o) {
  const point p = on_page(o.metre);
  const point n = normal(o.metre);
  std::string values;
  // The first value is preceded by ": " and the rest by ", ": values a 1 and b 2 give ": a 1, b
  // 2".
  for (const auto& [name, value] : o.values) values += (values.empty() ? ": " : ", ") + name + " " + value;
  const std::string title = "<title>" + xml_text(std::string(kind_caption(o.kind)) +
                                                  (o.name.empty() ? "" : " " + o.name) + " at " +
                                                  metres(o.metre) + " (post " +
                                                  testo_post(km_.post(o.metre)) + ")" + values) +
                            "</title>";
  // A segment along the normal between two offsets in pixels; positive offsets lie on the left of
  // the direction of travel.
  auto bar = [&](double from, double to) {
    return std::make_pair(point{p.x + from * n.x, p.y + from * n.y}, point{p.x + to * n.x, p.y + to * n.y});
  };
  const char* cls = kind_name(o.kind);
  switch (o.kind) {
    case object_kind::signal: {
      // A short bar across the line, with the signal's head on the left.
      const auto [a, b] = bar(-6, 9);
      b_ << "<path class=\"signal\" d=\"M" << f1(a.x) << "," << f1(a.y) << " L" << f1(b.x) << ","
         << f1(b.y) << "\">" << title << "</path>\n"
         << "<circle class=\"signal-head\" cx=\"" << f1(b.x) << "\" cy=\"" << f1(b.y)
         << "\" r=\"2.2\"/>\n";
      occ_.add_marker(box::upright(std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2,
                                   std::max(a.x, b.x) + 2, std::max(a.y, b.y) + 2));
      break;
    }
    case object_kind::station:
      b_ << "<circle class=\"station\" cx=\"" << f1(p.x) << "\" cy=\"" << f1(p.y)
         << "\" r=\"4.5\">" << title << "</circle>\n";
      occ_.add_marker(box::upright(p.x - 6, p.y - 6, p.x + 6, p.y + 6));
      break;
    case object_kind::text_board:
    case object_kind::speed_indicator:
    case object_kind::abbattimento:
    case object_kind::derived_board:
    case object_kind::warning_board: {
      // Boards stand on the right of the line, on a short post.
      const auto [a, b] = bar(0, -12);
      b_ << "<g class=\"" << cls << "\">" << title << "<line x1=\"" << f1(a.x) << "\" y1=\""
         << f1(a.y) << "\" x2=\"" << f1(b.x) << "\" y2=\"" << f1(b.y) << "\"/>";
      if (o.kind == object_kind::warning_board) {
        b_ << "<path d=\"M" << f1(b.x) << "," << f1(b.y - 4) << " L" << f1(b.x + 4) << ","
           << f1(b.y + 3) << " L" << f1(b.x - 4) << "," << f1(b.y + 3) << " Z\"/>";
      } else if (o.kind == object_kind::speed_indicator) {
        b_ << "<path d=\"M" << f1(b.x) << "," << f1(b.y - 4) << " L" << f1(b.x + 4) << ","
           << f1(b.y) << " L" << f1(b.x) << "," << f1(b.y + 4) << " L" << f1(b.x - 4) << ","
           << f1(b.y) << " Z\"/>";
      } else if (o.kind == object_kind::text_board) {
        b_ << "<rect x=\"" << f1(b.x - 3.5) << "\" y=\"" << f1(b.y - 3.5)
           << "\" width=\"7\" height=\"7\"/>";
      } else {
        b_ << "<circle cx=\"" << f1(b.x) << "\" cy=\"" << f1(b.y) << "\" r=\"3\"/>";
      }
      b_ << "</g>\n";
      occ_.add_marker(box::upright(std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4,
                                   std::max(a.x, b.x) + 4, std::max(a.y, b.y) + 4));
      break;
    }
    case object_kind::advance_mark:
    case object_kind::approach_mark: {
      const auto [a, b] = bar(-3, 3);
      b_ << "<path class=\"" << cls << "\" d=\"M" << f1(a.x) << "," << f1(a.y) << " L"
         << f1(b.x) << "," << f1(b.y) << "\">" << title << "</path>\n";
      break;
    }
    case object_kind::tunnel:
    case object_kind::slowdown: {
      // Cut to the stretch drawn.
      const double from = std::max<double>(o.metre, from_);
      // The stretch is cut to the window and kept at least one metre long, so a stretch ending
      // exactly at from_ still yields a path.
      const double to = std::max(from + 1, std::min<double>(o.end_metre, plan_end_));
      b_ << "<path class=\"" << cls << "\" d=\"" << path_data(from, to) << "\"><title>"
         << xml_text(std::string(kind_caption(o.kind)) + (o.name.empty() ? "" : " " + o.name) +
                      ", " + metres(o.metre) + " - " + metres(o.end_metre))
         << "</title></path>\n";
      break;
    }
  }
}

// Reads scale_, so lay_out_plan must have run. A 300 m area at 0.1 px per metre spans 30 px and is
// not drawn; at 0.25 px per metre it spans 75 px and is.
bool svg_page::shows_stop_area(const route_object& o) const {
  if (o.kind != object_kind::station || !o.stop_area) return false;
  const auto [a, b] = *o.stop_area;
  // Only where the stretch drawn is close enough for the area to read as
  // one: at least 60 px of line.
  return b > a && b >= from_ && a <= plan_end_ && (b - a) * scale_ >= 60;
}

// draw_plan calls this only after shows_stop_area, which guarantees stop_area is set. The stop
// point, a 16 px bar across the line, is drawn and entered in occ_ only when set and inside the
// window; the return value tells draw_plan whether to queue a stop label.
bool svg_page::draw_stop(const route_object& o) {
  const auto [a, b] = *o.stop_area;
  b_ << "<path class=\"stop-area\" d=\"" << path_data(std::max<double>(a, from_), std::min<double>(b, plan_end_))
     << "\"><title>" << xml_text("stop area of " + o.name + ", " + metres(a) + " - " + metres(b)) << "</title></path>\n";
  if (!o.stop_point || !in_window(*o.stop_point)) return false;
  const double m = *o.stop_point;
  const point p = on_page(m), n = normal(m);
  const point q0{p.x - 8 * n.x, p.y - 8 * n.y}, q1{p.x + 8 * n.x, p.y + 8 * n.y};
  b_ << "<path class=\"stop-point\" d=\"M" << f1(q0.x) << "," << f1(q0.y) << " L" << f1(q1.x) << ","
     << f1(q1.y) << "\"><title>"
     << xml_text("stop point of " + o.name + " at " + metres(*o.stop_point) + " (post " +
                 testo_post(km_.post(*o.stop_point)) + ")")
     << "</title></path>\n";
  occ_.add_marker(box::upright(std::min(q0.x, q1.x) - 2, std::min(q0.y, q1.y) - 2, std::max(q0.x, q1.x) + 2,
                               std::max(q0.y, q1.y) + 2));
  return true;
}

// Draws the line and run-off, enters points of the line in occ_, draws markers in three passes,
// then places labels, so that place_label sees every marker.
void svg_page::draw_plan() {
  const double route_end = std::min<double>(std::min(length_, to_), plan_end_);
  // The line, and the track beyond the end of the route.
  b_ << "<path class=\"line\" d=\"" << path_data(from_, route_end) << "\"/>\n";
  if (plan_end_ > route_end) {
    b_ << "<path class=\"runoff\" d=\"" << path_data(route_end, plan_end_) << "\"/>\n";
  }
  // A point every 8 px of line, or every metre when that is farther apart, keeps labels off the
  // line itself; at 0.05 px per metre that is every 160 m.
  for (double m = from_; m <= plan_end_; m += std::max(1.0, 8 / std::max(scale_, 1e-9))) {
    occ_.add_point(on_page(m));
  }

  std::vector<std::pair<double, label>> names, secondary, signals;
  // Stretches first, point marks over them, stations last on top.
  for (int pass = 0; pass < 3; ++pass) {
    for (const route_object& o : objects_) {
      // Stop areas go in the first pass, under everything else.
      if (pass == 0 && shows_stop_area(o) && draw_stop(o)) {
        secondary.push_back({static_cast<double>(*o.stop_point), {"stop", 8.5, 30, false, false, "label-stop"}});
      }
      const bool is_stretch = o.kind == object_kind::tunnel || o.kind == object_kind::slowdown;
      const int own_pass = is_stretch ? 0 : o.kind == object_kind::station ? 2 : 1;
      if (own_pass != pass) continue;
      // A stretch is drawn when any part overlaps the window, a point object only when its metre
      // lies in it.
      if (is_stretch ? (o.end_metre < from_ || o.metre > plan_end_) : !in_window(o.metre)) continue;
      draw_marker(o);
      switch (o.kind) {
        case object_kind::station:
          // The label fields in order: text, size, farthest distance, bold, may turn, CSS class;
          // station names may stand up to 72 px off and may be turned.
          names.push_back({static_cast<double>(o.metre), {o.name, 11.5, 72, true, true, "label-station"}});
          break;
        case object_kind::slowdown:
          // A slow-down's label is anchored at its start, moved to from_ when it starts before the
          // window.
          names.push_back({std::max<double>(o.metre, from_),
                           {"slow-down " + o.name + ", " + metres(o.end_metre - o.metre), 12, 72, true, false, "label-slowdown"}});
          break;
        case object_kind::tunnel:
          // Every tunnel the same way: its name, or its length when no board names it.
          secondary.push_back({(std::max<double>(o.metre, from_) + std::min<double>(o.end_metre, plan_end_)) / 2,
                               {o.name.empty() ? metres(o.end_metre - o.metre) : o.name,
                                10, 54, false, true, "label-tunnel"}});
          break;
        case object_kind::text_board:
        case object_kind::speed_indicator:
        case object_kind::abbattimento:
        case object_kind::warning_board:
          secondary.push_back({static_cast<double>(o.metre), {o.name, 8.5, 40, false, false, "label-board"}});
          break;
        case object_kind::signal:
          signals.push_back({static_cast<double>(o.metre), {testo_post(km_.post(o.metre)), 8.5, 30, false, false, "label-signal"}});
          break;
        // Derived boards and advance and approach marks get no label.
        default:
          break;
      }
    }
  }
  // Names first: they are what a reader looks for; then the signal posts,
  // then tunnel and board names where room is left.
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The order matters because each label placed takes its room in occ_. Names, sorted by metre,
  // are pushed far out if need be and listed otherwise; a signal post tries close by, then far,
  // then is listed; secondary labels are dropped silently when no close place is free.
  place_labels(names, true);
  for (const auto& [m, e] : signals) {
    if (!put_label(m, e, false) && !put_label(m, e, true)) unlabelled_posts_.push_back(e.text);
  }
  place_labels(secondary, false);
}

// Returns false and writes nothing when no candidate is free; otherwise the leader is written
// before the text, so the text paints over it, and a turned label is rotated about its baseline
// start.
bool svg_page::put_label(double metre, const label& e, bool far, const char* css_class) {
  const auto placed = place_label(occ_, on_page(metre), normal(metre), e, far);
  if (!placed) return false;
  if (placed->leader) {
    const auto& [p, q] = *placed->leader;
    b_ << "<line class=\"leader\" x1=\"" << f1(p.x) << "\" y1=\"" << f1(p.y) << "\" x2=\""
       << f1(q.x) << "\" y2=\"" << f1(q.y) << "\"/>\n";
  }
  const point& i = placed->text_start;
  // A class passed in replaces the label's own.
  const std::string cls = css_class ? css_class : e.css_class;
  b_ << "<text class=\"" << cls << "\" x=\"" << f1(i.x) << "\" y=\"" << f1(i.y) << "\"";
  if (placed->degrees != 0) {
    b_ << " transform=\"rotate(" << placed->degrees << " " << f1(i.x) << " " << f1(i.y) << ")\"";
  }
  b_ << ">" << xml_text(e.text) << "</text>\n";
  return true;
}

void svg_page::place_labels(std::vector<std::pair<double, label>> v, bool must_place) {
  for (const auto& [m, e] : v) {
    // Secondary labels that find no room close by are left out.
    if (e.text.empty() || put_label(m, e, false) || !must_place) continue;
    // Rather than hide a name, write it farther out, at the first place free
    // of other labels, with a leader back to its marker; failing that, it is
    // listed under the plan.
    if (!put_label(m, e, true)) {
      // left_out_ counts names that found no place even far out; the name is listed with its post
      // below the plan.
      ++left_out_;
      unlabelled_names_.push_back(e.text + " (" + testo_post(km_.post(static_cast<int64_t>(m))) + ")");
    }
  }
}

void svg_page::station_strip(double names_y, double top, double bottom) {
  // Station names above the charts, turned upright and ending at `names_y`,
  // each at its position, with a faint line down through the charts; a name
  // that would touch the previous one is left out and counted.
  double last = -1e9;
  // last starts far to the left, so the first station name is always written; a name less than 12
  // px past the last written one is skipped, but its faint line is still drawn.
  for (const route_object& o : objects_) {
    if (o.kind != object_kind::station || o.metre < from_ || o.metre > plan_end_) continue;
    const double x = chart_x(o.metre);
    if (x - last >= 12) {
      b_ << "<text class=\"profile-station\" x=\"" << f1(x + 3.5) << "\" y=\"" << f1(names_y)
         << "\" transform=\"rotate(-90 " << f1(x + 3.5) << " " << f1(names_y) << ")\">"
         << xml_text(o.name) << "</text>\n";
      last = x;
    } else {
      ++left_out_;
    }
    b_ << "<line class=\"station-line\" x1=\"" << f1(x) << "\" y1=\"" << f1(top) << "\" x2=\""
       << f1(x) << "\" y2=\"" << f1(bottom) << "\"/>\n";
  }
}

// Draws the station strip and three stacked charts of the route's 50 m cells, and returns the
// bottom of the last. The names take up to 200 px, 26 px precede the 140 px speed chart, and 40 px
// gaps precede the 110 px gradient and 70 px adhesion charts.
double svg_page::draw_charts(double top) {
  const auto& cells = s_.cells;
  const size_t n = profile_cells(s_);
  const double left = kMargin, right = kWidth - kMargin;
  // from_ 1230 and to_ 5010 give c0 = 24 and c1 = 101, capped at profile_cells' count; the charts
  // stop at to_, not at the run-off.
  const size_t c0 = static_cast<size_t>(std::max(0.0, std::floor(from_ / 50)));
  const size_t c1 = std::min(n, static_cast<size_t>(std::max(0.0, std::ceil(to_ / 50))));
  // Cell edges are clamped to the window, so a cell straddling from_ or to_ is drawn only in part.
  auto cell_x = [&](size_t c) {
    return chart_x(std::clamp(50.0 * static_cast<double>(c), from_, to_));
  };
  double longest = 0;
  for (const route_object& o : objects_) {
    if (o.kind == object_kind::station && o.metre >= from_ && o.metre <= plan_end_) {
      longest = std::max(longest, text_width(o.name, 9.5));
    }
  }
  // The strip's height follows the longest station name at the strip's 9.5 px size, capped at 200
  // px.
  const double names_y = top + std::min(longest, 200.0);
  const double speed_top = names_y + 26, speed_bottom = speed_top + 140;
  const double grad_top = speed_bottom + 40, grad_bottom = grad_top + 110;
  const double adh_top = grad_bottom + 40, adh_bottom = adh_top + 70;
  station_strip(names_y, speed_top, adh_bottom);

  // Speed limit.
  int vmax = 160;
  for (size_t c = c0; c < c1; ++c) vmax = std::max(vmax, speed_kmh(cells[c]));
  // At least 160 km/h and rounded up to a multiple of 20: a top speed of 175 gives 180, with grid
  // lines every 40 km/h up to 160.
  vmax = (vmax + 19) / 20 * 20;
  auto y_speed = [&](double v) { return speed_bottom - (speed_bottom - speed_top) * v / vmax; };
  b_ << "<text class=\"chart-title\" x=\"" << left << "\" y=\"" << speed_top - 10
     << "\">Speed limit (km/h); slow-downs shaded</text>\n";
  for (int v = 0; v <= vmax; v += 40) {
    b_ << "<line class=\"grid\" x1=\"" << left << "\" y1=\"" << f1(y_speed(v)) << "\" x2=\""
       << right << "\" y2=\"" << f1(y_speed(v)) << "\"/>\n"
       << "<text class=\"tick\" x=\"" << left - 6 << "\" y=\"" << f1(y_speed(v) + 3)
       << "\" text-anchor=\"end\">" << v << "</text>\n";
  }
  for (const route_object& o : objects_) {
    if (o.kind != object_kind::slowdown || o.end_metre < from_ || o.metre > plan_end_) continue;
    const double x0 = chart_x(std::max<double>(o.metre, from_));
    // Each band is at least 2 px wide.
    const double x1 = std::max(x0 + 2, chart_x(std::min<double>(o.end_metre, plan_end_)));
    // The speed is read from the leading digits of the slow-down's name, as atoi reads them; a
    // name without them draws at 0.
    const int v = std::atoi(o.name.c_str());
    b_ << "<rect class=\"slowdown-band\" x=\"" << f1(x0) << "\" y=\"" << speed_top << "\" width=\""
       << f1(x1 - x0) << "\" height=\"" << speed_bottom - speed_top << "\"/>\n"
       << "<line class=\"slowdown-speed\" x1=\"" << f1(x0) << "\" y1=\"" << f1(y_speed(v))
       << "\" x2=\"" << f1(x1) << "\" y2=\"" << f1(y_speed(v)) << "\"/>\n"
       << "<text class=\"label-slowdown\" x=\"" << f1(x1 + 4) << "\" y=\"" << f1(y_speed(v) + 4)
       << "\">" << v << "</text>\n";
  }
  // A step line: for each cell a level segment from its left to its right edge at its value,
  // joined to the next by the vertical the following L draws.
  auto steps = [&](auto value, auto y) {
    std::string d;
    for (size_t c = c0; c < c1; ++c) {
      const double yy = y(value(cells[c]));
      d += d.empty() ? "M" : " L";
      d += f1(cell_x(c)) + "," + f1(yy) + " L" + f1(cell_x(c + 1)) +
           "," + f1(yy);
    }
    return d;
  };
  if (c1 > c0) {
    b_ << "<path class=\"speed\" d=\""
       << steps([](const cella& c) { return speed_kmh(c); }, y_speed) << "\"/>\n";
  }

  // Gradient in per mille, signed: rising above the level line.
  int gmax = 10;
  for (size_t c = c0; c < c1; ++c) gmax = std::max(gmax, std::abs(gradient_per_mille(cells[c])));
  // At least 10 per mille and rounded up to a multiple of 5: a steepest gradient of 12 gives a
  // scale of 15 either way, around the chart's middle.
  gmax = (gmax + 4) / 5 * 5;
  const double middle = (grad_top + grad_bottom) / 2;
  auto y_grad = [&](double g) { return middle - (grad_bottom - grad_top) / 2 * g / gmax; };
  b_ << "<text class=\"chart-title\" x=\"" << left << "\" y=\"" << grad_top - 10
     << "\">Gradient (\u2030, + rising)</text>\n";
  for (int g : {-gmax, 0, gmax}) {
    b_ << "<line class=\"" << (g == 0 ? "level" : "grid") << "\" x1=\"" << left << "\" y1=\""
       << f1(y_grad(g)) << "\" x2=\"" << right << "\" y2=\"" << f1(y_grad(g)) << "\"/>\n"
       << "<text class=\"tick\" x=\"" << left - 6 << "\" y=\"" << f1(y_grad(g) + 3)
       << "\" text-anchor=\"end\">" << (g > 0 ? "+" : "") << g << "</text>\n";
  }
  if (c1 > c0) {
    // The area runs from the level line at the first cell, through the steps, to the level line at
    // the last and closes, filling between profile and level; substr(1) drops the step line's own
    // M, and pairs after the first M are read as line-to commands.
    b_ << "<path class=\"gradient\" d=\"M" << f1(cell_x(c0)) << "," << f1(y_grad(0)) << " "
       << steps([](const cella& c) { return gradient_per_mille(c); }, y_grad).substr(1) << " L"
       << f1(cell_x(c1)) << "," << f1(y_grad(0)) << " Z\"/>\n";
  }

  // Adhesion, as stored.
  int amax = 100;
  // Scaled to at least 100 and to the largest value in the window, with no rounding.
  for (size_t c = c0; c < c1; ++c) amax = std::max<int>(amax, cells[c].aderenza);
  auto y_adh = [&](double v) { return adh_bottom - (adh_bottom - adh_top) * v / amax; };
  b_ << "<text class=\"chart-title\" x=\"" << left << "\" y=\"" << adh_top - 10
     << "\">Adhesion</text>\n";
  for (int v : {0, amax}) {
    b_ << "<line class=\"grid\" x1=\"" << left << "\" y1=\"" << f1(y_adh(v)) << "\" x2=\""
       << right << "\" y2=\"" << f1(y_adh(v)) << "\"/>\n"
       << "<text class=\"tick\" x=\"" << left - 6 << "\" y=\"" << f1(y_adh(v) + 3)
       << "\" text-anchor=\"end\">" << v << "</text>\n";
  }
  if (c1 > c0) {
    b_ << "<path class=\"adhesion\" d=\""
       << steps([](const cella& c) { return static_cast<int>(c.aderenza); }, y_adh) << "\"/>\n";
  }
  return adh_bottom;
}

// px is page pixels per route metre, handed to axis_ticks with the window. A zone's first tick is
// longer and dashed; the tick at from_ is anchored at its start so its text does not run past the
// left margin.
double svg_page::draw_axis(double y) {
  const double left = kMargin, right = kWidth - kMargin;
  b_ << "<line class=\"axis\" x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << right
     << "\" y2=\"" << y << "\"/>\n";
  const double px = (right - left) / std::max(1.0, plan_end_ - from_);
  for (const tick& t : axis_ticks(km_, static_cast<int64_t>(from_), static_cast<int64_t>(plan_end_) + 1, px, 64)) {
    const double x = chart_x(static_cast<double>(t.metre));
    b_ << "<line class=\"" << (t.zone_start ? "zone-tick" : "tick-line") << "\" x1=\"" << f1(x)
       << "\" y1=\"" << y << "\" x2=\"" << f1(x) << "\" y2=\"" << y + (t.zone_start ? 12 : 7)
       << "\"/>\n";
    if (!t.text.empty()) {
      b_ << "<text class=\"" << (t.zone_start ? "tick zone-label" : "tick") << "\" x=\"" << f1(x)
         << "\" y=\"" << y + 24 << "\" text-anchor=\"" << (t.metre == static_cast<int64_t>(from_) ? "start" : "middle")
         << "\">" << t.text << "</text>\n";
    }
  }
  b_ << "<text class=\"chart-title\" x=\"" << left << "\" y=\"" << y + 46
     << "\">Kilometre posts (km+m), route " << f1(from_ / 1000) << " to " << f1(plan_end_ / 1000)
     << " km; dashed ticks mark where a chainage zone begins</text>\n";
  // The caption sits 46 px below the axis; what follows starts 60 px below it.
  return y + 60;
}

double svg_page::list_unlabelled(double y) {
  // What the plan could not label, written out so that nothing is lost.
  y = list_lines(y, "Stations and slow-downs (no room on the plan): ", unlabelled_names_);
  return list_lines(y, "Signals at posts (no room on the plan): ", unlabelled_posts_);
}

// Fills lines greedily by text_width at 11 px within the 1460 px between the margins, and only the
// first carries the head. After four full lines the rest becomes a count: with 100 items and the
// fourth line closing at item 37, the fifth reads "... and 63 more". Lines are 16 px apart, with
// 10 px kept after the block.
double svg_page::list_lines(double y, const std::string& head, const std::vector<std::string>& items) {
  if (items.empty()) return y;
  // A long route drawn whole can leave thousands: a few lines of them, then
  // how to see the rest.
  constexpr size_t kMaxLines = 4;
  std::string line = head;
  std::vector<std::string> lines;
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string piece = items[i] + (i + 1 < n ? ", " : "");
    if (text_width(line + piece, 11) > kWidth - 2 * kMargin) {
      lines.push_back(line);
      line.clear();
      if (lines.size() == kMaxLines) {
        line = "... and " + std::to_string(n - i) +
               " more: draw a stretch with --from and --to, or see them all with `scenario-tool view`";
        break;
      }
    }
    line += piece;
  }
  lines.push_back(line);
  for (const auto& r : lines) {
    y += 16;
    b_ << "<text class=\"legend\" x=\"" << kMargin << "\" y=\"" << y << "\">" << xml_text(r)
       << "</text>\n";
  }
  return y + 10;
}

// Sets the window, writes title, subtitle, banner and legend, lays out and draws the plan, then
// the lists, charts and axis, each below the last, and wraps the body once y gives the page's
// height.
svg_result svg_page::draw() {
  length_ = s_.length();
  km_ = chilometrica(s_.table);
  plan_ = turned_plan(s_.plan, static_cast<int32_t>(length_));
  objects_ = route_objects(s_);
  // Run-off is shown up to 1500 m past the route's end or to the plan's last metre, whichever
  // comes first; with no plan there is none.
  const double runoff_end =
      plan_.empty() ? length_ : std::min<double>(plan_.last(), length_ + kRunoffShown);
  from_ = std::clamp<double>(o_.from.value_or(0), 0, length_);
  to_ = std::clamp<double>(o_.to.value_or(static_cast<int64_t>(length_)), from_, length_);
  if (o_.to && *o_.to > length_) to_ = length_;
  // The run-off is drawn only when the stretch reaches the route's end.
  plan_end_ = to_ >= length_ ? std::max(to_, runoff_end) : to_;
  // With a 42000 m route drawn to its end and a plan to 45000 m, plan_end_ is min(45000, 43500) =
  // 43500; a window ending at 30000 m stops there. These lines keep plan_end_ within the plan and
  // never before from_.
  if (!plan_.empty()) plan_end_ = std::min<double>(plan_end_, plan_.last());
  plan_end_ = std::max(plan_end_, from_);

  // An object is counted under its kind when metre..end_metre overlaps the window.
  int count[kind_count] = {};
  for (const route_object& o : objects_) {
    if (o.end_metre >= from_ && o.metre <= plan_end_) ++count[static_cast<int>(o.kind)];
  }
  double y = 34;
  b_ << "<text class=\"title\" x=\"" << kMargin << "\" y=\"" << y << "\">" << xml_text(o_.title)
     << "</text>\n";
  y += 20;
  b_ << "<text class=\"subtitle\" x=\"" << kMargin << "\" y=\"" << y << "\">"
     << f1(length_ / 1000) << " km route"
     << (from_ > 0 || to_ < length_ ? ", drawn from " + testo_post(km_.post(static_cast<int64_t>(from_))) +
                                      " to " + testo_post(km_.post(static_cast<int64_t>(to_)))
                                    : std::string());
  // "1 tunnel", "2 tunnels": the count of each counted kind with its name.
  const char* separator = ": ";
  // Kinds without a singular name are left out of the counts; the rest read as ": 3 stations, 1
  // tunnel".
  for (const kind_info& i : kinds) {
    if (i.one == nullptr) continue;
    const int k = count[static_cast<int>(i.kind)];
    b_ << separator << k << ' ' << (k == 1 ? i.one : i.many);
    separator = ", ";
  }
  b_ << ".</text>\n";

  // Faults of the compile and misfits of the files, before anything else:
  // every error, and the first few warnings (a long route's sources may
  // carry hundreds, which would push the drawing off the page).
  constexpr int kWarningsShown = 5;
  int warnings = 0, not_shown = 0;
  // Each diagnostic and each of its notes on a line of its own, wrapped
  // within the page: a long message goes on over indented lines. The
  // measure of text_width runs a little short for bold text in the wide
  // faces, hence the tenth kept free.
  const double banner_width = (kWidth - 2 * kMargin) * 0.9;
  // A message's first piece starts at the margin; the others are indented 24 px and wrapped 24 px
  // narrower.
  auto banner_line = [&](const std::string& text, const char* cls) {
    double x = kMargin;
    for (const std::string& piece : wrap_text(text, 12, true, banner_width, banner_width - 24)) {
      y += 17;
      b_ << "<text class=\"" << cls << "\" x=\"" << x << "\" y=\"" << y << "\">" << xml_text(piece)
         << "</text>\n";
      x = kMargin + 24;
    }
  };
  for (const Diagnostic& d : s_.diagnostics) {
    // warnings counts only non-errors, because the && stops before the increment for errors: with
    // 2 errors and 8 warnings, all errors and the first 5 warnings are shown, and not_shown ends
    // at 3.
    if (d.severity != Severity::kError && warnings++ >= kWarningsShown) {
      ++not_shown;
      continue;
    }
    const std::string text = format_diagnostic(d);
    size_t a = 0;
    // Each newline-separated line of the formatted text is its own banner line; the first uses the
    // banner class, the rest are notes.
    for (bool first = true; a <= text.size(); first = false) {
      const size_t e = std::min(text.find('\n', a), text.size());
      banner_line(text.substr(a, e - a), first ? "banner" : "banner banner-note");
      a = e + 1;
    }
  }
  if (not_shown > 0) {
    banner_line("... and " + std::to_string(not_shown) + " more warnings or notes; `scenario-tool check` lists them all",
                "banner");
  }

  // Legend: its markers have classes of their own, so that only the route's
  // markers carry "station", "signal" and the others.
  y += 22;
  double lx = kMargin;
  // All entries share the row at y; lx moves right by the given advance after each.
  auto legend_entry = [&](const std::string& marker, const std::string& text, double advance) {
    b_ << "<g transform=\"translate(" << lx << " " << y << ")\">" << marker
       << "<text class=\"legend\" x=\"18\" y=\"4\">" << xml_text(text) << "</text></g>\n";
    lx += advance;
  };
  // Each entry takes its text's width (about 6 px a letter at the legend's
  // size) after the marker.
  for (const kind_info& i : kinds) {
    legend_entry(i.legend_marker, i.caption, 30 + 6.0 * std::strlen(i.caption));
  }
  y += 18;
  lx = kMargin;
  // Only the scale is needed here, since shows_stop_area reads it; the frame waits until the
  // legend's height is known.
  lay_out_plan(-1);
  if (std::any_of(objects_.begin(), objects_.end(), [&](const route_object& o) { return shows_stop_area(o); })) {
    legend_entry("<line x1=\"-6\" y1=\"0\" x2=\"14\" y2=\"0\" stroke=\"#1f5fbf\" stroke-width=\"14\" "
                 "stroke-opacity=\"0.2\"/><line x1=\"4\" y1=\"-7\" x2=\"4\" y2=\"7\" stroke=\"#1f3f7f\" "
                 "stroke-width=\"3\"/>",
                 "a station's stop area and stop point", 260);
  }
  // Shown only when the window runs past the route's end, that is, when run-off is drawn.
  if (plan_end_ > length_) legend_entry("<line x1=\"-6\" y1=\"0\" x2=\"14\" y2=\"0\" stroke=\"#999\" stroke-width=\"1.5\" stroke-dasharray=\"5 4\"/>",
       "track beyond the end of the route: the first " + f1(kRunoffShown / 1000) + " km of " +
           f1((plan_.last() - length_) / 1000) + " km of run-off",
       400);

  // The frame starts 14 px below the legend; this call also resets occ_, so draw_plan must follow
  // it.
  lay_out_plan(y + 14);
  b_ << "<rect class=\"frame\" x=\"" << kMargin / 3 << "\" y=\"" << plan_top_ << "\" width=\""
     << kWidth - 2 * kMargin / 3 << "\" height=\"" << plan_bottom_ - plan_top_ << "\"/>\n";
  if (plan_.empty()) {
    // Every object still gets its marker and read-out, all at one place.
    b_ << "<text class=\"banner\" x=\"" << kMargin << "\" y=\"" << plan_top_ + 30
       << "\">The track plan holds no point that can be drawn.</text>\n";
  }
  draw_plan();
  y = plan_bottom_;
  // Each step returns the y where the next begins; the final y is the page's height.
  y = list_unlabelled(y + 4);
  y = draw_charts(y + 10);
  y = draw_axis(y + 16);

  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
      << f1(y) << "\" viewBox=\"0 0 " << kWidth << " " << f1(y) << "\">\n"
      << "<style>\n"
         "text { font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; fill: #222; }\n"
         ".title { font-size: 20px; font-weight: bold; }\n"
         ".subtitle { font-size: 12px; fill: #555; }\n"
         ".banner { font-size: 12px; font-weight: bold; fill: #b00020; }\n"
         ".banner-note { font-weight: normal; fill: #444; }\n"
         ".line { fill: none; stroke: #2b2b2b; stroke-width: 2.2; stroke-linejoin: round; }\n"
         ".runoff { fill: none; stroke: #999; stroke-width: 1.5; stroke-dasharray: 5 4; }\n"
         ".tunnel { fill: none; stroke: #8a5a2b; stroke-width: 7; stroke-opacity: 0.75; "
         "stroke-linecap: butt; }\n"
         ".slowdown { fill: none; stroke: #ff8c00; stroke-width: 12; stroke-opacity: 0.8; }\n"
         ".signal { stroke: #c0392b; stroke-width: 2; }\n"
         ".signal-head { fill: #c0392b; }\n"
         ".station { fill: #fff; stroke: #1f5fbf; stroke-width: 2.5; }\n"
         ".text-board { fill: #6a1b9a; stroke: #6a1b9a; stroke-width: 1; }\n"
         ".speed-indicator { fill: #00838f; stroke: #00838f; stroke-width: 1; }\n"
         ".abbattimento { fill: #2e7d32; stroke: #2e7d32; stroke-width: 1; }\n"
         ".derived-board { fill: #fff; stroke: #777; stroke-width: 1; }\n"
         ".warning-board { fill: #ff8c00; stroke: #c46a00; stroke-width: 1; }\n"
         ".advance-mark { stroke: #ff8c00; stroke-width: 2; }\n"
         ".approach-mark { stroke: #1f5fbf; stroke-width: 1.2; }\n"
         ".leader { stroke: #888; stroke-width: 0.7; }\n"
         ".label-station { font-size: 11.5px; font-weight: bold; fill: #1f3f7f; }\n"
         ".label-slowdown { font-size: 12px; font-weight: bold; fill: #c46a00; }\n"
         ".label-tunnel { font-size: 10px; font-style: italic; fill: #7a4a1b; }\n"
         ".label-signal { font-size: 8.5px; fill: #a03020; }\n"
         ".label-board { font-size: 8.5px; fill: #4a2a6a; }\n"
         ".stop-area { fill: none; stroke: #1f5fbf; stroke-width: 14; stroke-opacity: 0.2; }\n"
         ".stop-point { stroke: #1f3f7f; stroke-width: 3; }\n"
         ".label-stop { font-size: 8.5px; font-weight: bold; fill: #1f3f7f; }\n"
         ".profile-station { font-size: 9.5px; fill: #1f3f7f; }\n"
         ".chart-title { font-size: 12px; font-weight: bold; fill: #333; }\n"
         ".tick { font-size: 10px; fill: #444; }\n"
         ".zone-label { fill: #1f5fbf; font-weight: bold; }\n"
         ".grid { stroke: #ddd; stroke-width: 1; }\n"
         ".level { stroke: #888; stroke-width: 1; }\n"
         ".axis { stroke: #444; stroke-width: 1.2; }\n"
         ".tick-line { stroke: #444; stroke-width: 1; }\n"
         ".zone-tick { stroke: #1f5fbf; stroke-width: 1.5; stroke-dasharray: 3 2; }\n"
         ".speed { fill: none; stroke: #2e7d32; stroke-width: 1.8; }\n"
         ".gradient { fill: #b0bec5; stroke: #546e7a; stroke-width: 1; }\n"
         ".adhesion { fill: none; stroke: #6d4c41; stroke-width: 1.5; }\n"
         ".slowdown-band { fill: #ff8c00; fill-opacity: 0.18; }\n"
         ".slowdown-speed { stroke: #ff8c00; stroke-width: 2.5; }\n"
         ".station-line { stroke: #1f5fbf; stroke-opacity: 0.22; stroke-width: 1; }\n"
         ".legend { font-size: 11px; fill: #333; }\n"
         ".frame { fill: none; stroke: #ccc; }\n"
         "</style>\n"
      << "<rect x=\"0\" y=\"0\" width=\"" << kWidth << "\" height=\"" << f1(y)
      << "\" fill=\"#fff\"/>\n"
      << b_.str() << "</svg>\n";
  // The first count holds the names left out on the plan and in the strip, the second the signal
  // posts with no label.
  return {out.str(), left_out_, static_cast<int>(unlabelled_posts_.size())};
}

}  // namespace

// A fresh page per call, since svg_page builds its state up as it draws.
svg_result draw_svg(const loaded_scenario& s, const svg_options& o) {
  svg_page p(s, o);
  return p.draw();
}

// Takes either a plain number of kilometres as a route position, "12.5" giving metre 12500, or a
// post "k+m" mapped back to a route metre through the chainage stretches; empty or malformed text,
// or a post no stretch covers, gives nothing.
std::optional<int64_t> read_kilometre(const std::string& text, const chilometrica& km,
                                      int64_t length) {
  if (text.empty()) return std::nullopt;
  const size_t plus = text.find('+');
  char* end = nullptr;
  if (plus == std::string::npos) {
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "12km" is refused, and so are infinities and NaN, which
    // strtod accepts.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return static_cast<int64_t>(std::llround(v * 1000));
  }
  const std::string a = text.substr(0, plus), b = text.substr(plus + 1);
  // The metres must be digits only, so they carry no sign of their own.
  if (a.empty() || b.empty() || b.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long long k = std::strtoll(a.c_str(), &end, 10);
  if (end != a.c_str() + a.size()) return std::nullopt;
  const long long m = std::strtoll(b.c_str(), nullptr, 10);
  // The sign comes from the text, not from k, so "-0+200" gives post -200 although k is 0;
  // "12+345" gives 12345.
  const int64_t post = (a[0] == '-' ? -1 : 1) * (std::llabs(k) * 1000 + m);
  for (const auto& t : post_stretches(km, 0, length + 1)) {
    // The first stretch holding the post wins: for a stretch from metre 0 to 5000 starting at post
    // 10000 and counting up, post 12345 gives d = 2345 and metre 2345; with direction -1 the post
    // must lie below the start post.
    const int64_t d = (post - t.start_post) * t.direction;
    if (d >= 0 && t.start + d < t.end) return t.start + d;
  }
  return std::nullopt;
}

}  // namespace scenario::drawing
