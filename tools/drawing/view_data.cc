/*
 * Builds the JSON data for a scenario's route view and sets it into an HTML page. view_data writes
 * one object with the title and flags, the plan sampled as parallel x and y arrays, the 50 m
 * speed, gradient and adhesion profiles, kilometre post stretches, route objects and diagnostics,
 * then escapes every '<'. view_page_html fills the page template's markers with the stylesheet,
 * the escaped title, the data from view_data and the script with its kinds list.
 */
#include "drawing/view_data.h"

#include <cmath>
#include <cstdio>

#include "drawing/geometry.h"
#include "drawing/posts.h"
#include "text/escaping.h"

namespace scenario::tool::view_page {
extern const std::string_view page_html;
extern const std::string_view view_css;
extern const std::string_view view_js;
}  // namespace scenario::tool::view_page

namespace scenario::drawing {

namespace {

using tool::json_string;

// A coordinate in metres with one decimal, without trailing zeros.
void append_number(std::string& out, double v) {
  // A NaN or infinite value is written as 0. Rounding to tenths then picks the form: 12.34 gives
  // d=123 and "12.3", while 12.96 gives d=130 and "13".
  if (!std::isfinite(v)) v = 0;
  char buf[32];
  const long long d = std::llround(v * 10);
  if (d % 10 == 0) {
    std::snprintf(buf, sizeof buf, "%lld", d / 10);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(d) / 10);
  }
  out += buf;
}

std::string diagnostic_json(const Diagnostic& d) {
  return "{\"severity\":" + json_string(severity_name(d.severity)) +
         ",\"code\":" + json_string(d.code) + ",\"text\":" + json_string(format_diagnostic(d)) +
         ",\"position\":" + (d.position ? std::to_string(*d.position) : std::string("null")) + "}";
}

// Replaces every `placeholder` in `s`.
void replace_all(std::string& s, const std::string& placeholder, std::string_view with) {
  // The search resumes past the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again and cannot loop.
  for (size_t p = s.find(placeholder); p != std::string::npos; p = s.find(placeholder, p + with.size())) {
    s.replace(p, placeholder.size(), with);
  }
}

}  // namespace

std::string view_data(const loaded_scenario& s, const view_options& o) {
  const int32_t length = s.length();
  const chilometrica km(s.table);
  const turned_plan plan(s.plan, length);
  std::string j;
  j.reserve(1 << 20);
  j += "{\"title\":" + json_string(o.title);
  j += ",\"served\":" + std::string(o.served ? "true" : "false");
  j += ",\"generation\":" + std::to_string(o.generation);
  j += ",\"lastGood\":" + std::string(o.last_good ? "true" : "false");
  j += ",\"length\":" + std::to_string(length);
  // An empty plan reports 0 here and sets `end` below to -1, so the loop adds no points and both
  // arrays stay empty.
  j += ",\"planEnd\":" + std::to_string(plan.empty() ? 0 : plan.last());

  // The plan every `step` metres; the page thins it further by zoom level.
  const int step = length > 200000 ? 10 : 5;
  j += ",\"plan\":{\"step\":" + std::to_string(step) + ",\"x\":[";
  std::string ys;
  const int32_t end = plan.empty() ? -1 : plan.last();
  // Samples run from 0 up to the plan's last metre; if that metre is not a multiple of `step`, the
  // final sample lands short of it.
  for (int32_t m = 0; m <= end; m += step) {
    const point p = plan.at(m);
    if (m) {
      j += ',';
      ys += ',';
    }
    append_number(j, p.x);
    append_number(ys, p.y);
  }
  // The y values are built in their own string alongside x so both arrays come out in one pass
  // with matching indices.
  j += "],\"y\":[" + ys + "]}";

  // Profiles, one value per 50 m cell of the route.
  const size_t n = profile_cells(s);
  std::string v, g, a;
  for (size_t c = 0; c < n; ++c) {
    // Each of the three profile strings gets the same separator, keeping their entries aligned
    // cell by cell.
    const char* sep = c ? "," : "";
    // Appended piece by piece: GCC 12 at -O3 takes a text prepended to a
    // temporary string for an overlapping copy.
    v += sep;
    v += std::to_string(speed_kmh(s.cells[c]));
    g += sep;
    g += std::to_string(gradient_per_mille(s.cells[c]));
    a += sep;
    a += std::to_string(s.cells[c].aderenza);
  }
  j += ",\"profiles\":{\"step\":50,\"speed\":[" + v + "],\"gradient\":[" + g + "],\"adhesion\":[" + a + "]}";

  // Kilometre posts as pieces over which they move one metre per metre.
  j += ",\"posts\":[";
  bool first = true;
  // Stretches are asked for from metre 0 to 7000 m past the route's end, with the length taken as
  // at least 1.
  for (const auto& t : post_stretches(km, 0, std::max<int64_t>(length, 1) + 7000)) {
    j += first ? "[" : ",[";
    j += std::to_string(t.start) + "," + std::to_string(t.end) + "," +
         std::to_string(t.start_post) + "," + std::to_string(t.direction) + "]";
    first = false;
  }
  j += "]";

  j += ",\"objects\":[";
  first = true;
  for (const route_object& x : route_objects(s)) {
    j += first ? "{" : ",{";
    first = false;
    j += "\"k\":\"" + std::string(kind_name(x.kind)) + "\",\"m\":" + std::to_string(x.metre);
    // The end metre is written only when the object spans more than its start metre.
    if (x.end_metre != x.metre) j += ",\"e\":" + std::to_string(x.end_metre);
    j += ",\"p\":\"" + testo_post(km.post(x.metre)) + "\"";
    if (!x.name.empty()) j += ",\"n\":" + json_string(x.name);
    if (!x.origin.empty()) j += ",\"o\":" + json_string(x.origin);
    if (x.derived) j += ",\"d\":1";
    if (x.stop_area) {
      j += ",\"a\":[" + std::to_string(x.stop_area->first) + "," + std::to_string(x.stop_area->second) + "]";
    }
    if (x.stop_point) j += ",\"s\":" + std::to_string(*x.stop_point);
    // Approach and advance marks carry no value pairs; every other kind gets a "v" array, possibly
    // empty.
    if (x.kind != object_kind::approach_mark && x.kind != object_kind::advance_mark) {
      j += ",\"v\":[";
      for (size_t i = 0; i < x.values.size(); ++i) {
        j += i ? ",[" : "[";
        j += json_string(x.values[i].first) + "," +
             json_string(x.values[i].second) + "]";
      }
      j += "]";
    }
    j += "}";
  }
  j += "]";

  j += ",\"diagnostics\":[";
  first = true;
  // Diagnostics from the options come first, then those of the scenario, in one flat array.
  for (const Diagnostics* l : {&o.other_diagnostics, &s.diagnostics}) {
    for (const Diagnostic& d : *l) {
      if (!first) j += ',';
      j += diagnostic_json(d);
      first = false;
    }
  }
  j += "]}";

  // Nothing in the data may close the script element that holds it.
  std::string out;
  out.reserve(j.size() + 64);
  for (char c : j) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string view_page_html(const std::string& data_json, const std::string& title) {
  std::string p(tool::view_page::page_html);
  replace_all(p, "/*@STYLE@*/", tool::view_page::view_css);
  replace_all(p, "@TITLE@", tool::xml_text(title));
  // The data, then the script, last: nothing set in is searched again.
  const size_t d = p.find("/*@DATA@*/");
  const size_t s = p.find("/*@SCRIPT@*/");
  // With either marker missing or the script marker first, the page is returned with only style
  // and title filled in.
  if (s == std::string::npos || d == std::string::npos || s < d) return p;
  std::string out = p.substr(0, d);
  out += data_json;
  // 10 and 12 are the lengths of the data and script markers, so both markers are dropped from the
  // output.
  out += p.substr(d + 10, s - d - 10);
  std::string script(tool::view_page::view_js);
  // The placeholder includes its empty array literal, which is replaced as a whole by the kinds
  // list.
  replace_all(script, "/*@KINDS@*/[]", kinds_script());
  out += script;
  out += p.substr(s + 12);
  return out;
}

}  // namespace scenario::drawing
