/*
 * Looks in a folder for files whose names come close to a missing line or service description, and
 * adds a note to each "file missing" error that names the closest one. near_names filters and
 * ranks the folder's names. note_near_names takes the first of them and builds the message from
 * the shape of that name: the options that would read it, or the name it must be given. The
 * four-argument overload reads the folder from disk and then passes its entries on.
 */
#include "near_names.h"

#include <algorithm>

#include "compiler/fields.h"
#include "model/file_names.h"
#include "platform/file_system.h"

namespace scenario::tool {

namespace {

std::string lower(std::string_view s) {
  std::string out;
  for (char c : s) out += minuscola(c);
  return out;
}

// The name with case, dashes, underscores and blanks set aside.
std::string folded(std::string_view s) {
  std::string out;
  for (char c : s) {
    // Tabs are kept, so "A B-.txt" and "a_b.txt" both fold to "ab.txt", but a name with a tab does
    // not.
    if (c != '-' && c != '_' && c != ' ') out += minuscola(c);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

constexpr std::string_view kLineTail = "_linea.txt";
constexpr std::string_view kServiceTail = "-.txt";

// Quoted for a shell when the name holds a blank.
std::string option_value(const std::string& v) {
  return v.find_first_of(" '\"") == std::string::npos ? v : "\"" + v + "\"";
}

}  // namespace

std::vector<std::string> near_names(const std::string& wanted, const std::vector<std::string>& names) {
  std::vector<std::pair<std::size_t, std::string>> found;
  const std::string w = lower(wanted);
  for (const std::string& n : names) {
    // Only an exact match is skipped; a name that differs only in case is still a candidate.
    if (n == wanted) continue;
    const std::string l = lower(n);
    if (!ends_with(l, ".txt")) continue;
    if (ends_with(l, "_note.txt") || ends_with(l, "_rallentamenti.txt") || ends_with(l, "_scheda_treno.txt")) {
      continue;
    }
    std::size_t distance = 0;
    // Names equal once folded get distance 0 and rank first; the others are scored on their
    // lowercased forms.
    if (folded(n) != folded(wanted)) {
      distance = distanza_parole(l, w);
      // Two letters off in a name of ten or more; one in a shorter one.
      if (distance > (w.size() >= 10 ? 2u : 1u)) continue;
    }
    found.emplace_back(distance, n);
  }
  // The sort is stable, so names at the same distance keep the folder's order.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

void note_near_names(Diagnostics& diagnostics, const std::string& folder, const std::string& line,
                     const std::string& train, const std::vector<std::string>& names) {
  const std::string line_name = nomi::linea_txt(line);
  const std::string service_name = nomi::treno_txt(line, train);
  for (Diagnostic& d : diagnostics) {
    if (d.severity != Severity::kError || d.where.line != 0 || !d.fault_number) continue;
    const bool is_line = d.where.file == join_path(folder, line_name);
    const bool is_service = d.where.file == join_path(folder, service_name);
    if (!is_line && !is_service) continue;
    const std::string& wanted = is_line ? line_name : service_name;
    const std::vector<std::string> near = near_names(wanted, names);
    if (near.empty()) continue;
    const std::string& n = near.front();
    std::string message = "did you mean " + n + "? It is in the folder; ";
    if (is_line && ends_with(n, kLineTail)) {
      message += "--line " + option_value(n.substr(0, n.size() - kLineTail.size())) + " reads it";
    } else if (is_service && ends_with(n, kServiceTail) && n.compare(0, line.size() + 1, line + "_") == 0) {
      message += "--train " + option_value(n.substr(line.size() + 1, n.size() - line.size() - 1 - kServiceTail.size())) +
                 " reads it";
    } else if (is_service && ends_with(n, kServiceTail) && n.rfind('_') != std::string::npos &&
               std::find(names.begin(), names.end(), nomi::linea_txt(n.substr(0, n.rfind('_')))) != names.end()) {
      const std::size_t u = n.rfind('_');
      message += "--line " + option_value(n.substr(0, u)) + " --train " +
                 option_value(n.substr(u + 1, n.size() - u - 1 - kServiceTail.size())) + " reads it";
    } else {
      message += "the " + std::string(is_line ? "line" : "service") + " description must be named " + wanted;
    }
    // The note points at the found file with line and column 0.
    d.suggestion = n;
    d.related.push_back({{join_path(folder, n), 0, 0}, message});
  }
}

void note_near_names(Diagnostics& diagnostics, const std::string& folder, const std::string& line,
                     const std::string& train) {
  // The same matching, with the names read from the folder on disk.
  note_near_names(diagnostics, folder, line, train, folder_entries(folder));
}

}  // namespace scenario::tool
