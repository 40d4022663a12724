/*
 * Runs the scenario check and what the language server needs around it. check_scenario compiles
 * the two sources and, when the reading left no error and a sized state, adds the timetable and
 * crew checks. OverlayFileSystem serves editor texts in place of files and refuses every write.
 * find_pair works out from file names alone which line and service descriptions form one scenario.
 */
#include "lsp/scenario_check.h"

#include <algorithm>

#include "crew/scenario_checks.h"
#include "model/file_names.h"
#include "run/compile.h"

namespace scenario::lsp {

CheckRun check_scenario(FileSystem& fs, const std::string& folder, const std::string& line,
                        const std::string& train, const WarningPolicy& policy) {
  CheckRun run;
  stato_compilazione& s = run.state;
  s.nome_linea = line;
  s.nome_treno = train;
  // The policy is passed to check_sources; here it is applied only to the further checks'
  // diagnostics below.
  CompileOutcome outcome = check_sources(s, con_matrice_linea, fs, folder, policy);
  if (outcome.guard_error) {
    // The guard error goes into the state's own list before the ha_errori test, so it is in place
    // when that test decides on the further checks.
    s.diagnostiche.push_back(diagnostica_errore(*outcome.guard_error, std::nullopt, {}));
  }
  run.io_error = outcome.io_error;
  // The timetable and the crew documents need a scenario read without error.
  Diagnostics further;
  if (!ha_errori(s) && s.dimensionato()) {
    crew::scenario_checks checks = crew::check_compiled(s, fs, folder, true);
    further = std::move(checks.diagnostics);
    run.running_times = std::move(checks.running_times);
  }
  apply_policy(further, policy);
  // The compile's diagnostics come first and the further checks' after them.
  run.diagnostics = s.diagnostiche;
  for (Diagnostic& d : further) run.diagnostics.push_back(std::move(d));
  return run;
}

std::optional<IoError> OverlayFileSystem::read(const std::string& path, std::string* data) {
  // A text in the overlay wins over the file below, even when it is empty.
  if (auto it = texts.find(path); it != texts.end()) {
    *data = it->second;
    return std::nullopt;
  }
  return inner().read(path, data);
}

namespace {
// Each write-side call returns this error naming the path (the source path for rename and link)
// and forwards nothing to the file system below.
IoError refused(const std::string& path) { return IoError{path, "the editor's check writes nothing", false}; }
}  // namespace

std::optional<IoError> OverlayFileSystem::write(const std::string& path, std::string_view) { return refused(path); }
std::optional<IoError> OverlayFileSystem::rename(const std::string& from, const std::string&) {
  return refused(from);
}
std::optional<IoError> OverlayFileSystem::remove(const std::string& path) { return refused(path); }
std::optional<IoError> OverlayFileSystem::link(const std::string& from, const std::string&) { return refused(from); }
std::optional<IoError> OverlayFileSystem::write_at(const std::string& path, uint64_t, std::string_view) {
  return refused(path);
}

std::string folder_of(const std::string& path) {
  // For example "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FolderLister disk_lister() {
  return [](const std::string& folder) { return folder_entries(folder); };
}

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

constexpr std::string_view kLineTail = "_linea.txt";
constexpr std::string_view kServiceTail = "-.txt";

}  // namespace

std::optional<ScenarioPair> find_pair(const std::string& path, const std::vector<std::string>& open,
                                      const FolderLister& list) {
  const std::string folder = folder_of(path);
  const std::string name = name_of(path);
  std::vector<std::string> names;
  std::vector<std::string> open_here;
  for (const std::string& o : open) {
    if (folder_of(o) == folder) open_here.push_back(name_of(o));
  }
  // Open files are added to the listing so that a file held only by the editor counts as present.
  names = list(folder);
  names.insert(names.end(), open_here.begin(), open_here.end());
  auto present = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };

  // The length test rules out a bare "_linea.txt", whose line name would be empty.
  if (ends_with(name, kLineTail) && name.size() > kLineTail.size()) {
    ScenarioPair pair{folder, name.substr(0, name.size() - kLineTail.size()), {}};
    const std::string prefix = pair.line + "_";
    // A service of this line starts with LINE_ and ends with "-.txt" with at least one character
    // between: for line "A", "A_B-.txt" gives train "B".
    auto service_of_line = [&](const std::string& n) {
      return n.size() > prefix.size() + kServiceTail.size() && n.compare(0, prefix.size(), prefix) == 0 &&
             ends_with(n, kServiceTail);
    };
    // open_here is searched before the full list, so an open service wins; the empty-train test
    // keeps the first match, and the pair is returned even when no service is found.
    for (const auto* pool : {&open_here, &names}) {
      for (const std::string& n : *pool) {
        if (pair.train.empty() && service_of_line(n)) {
          pair.train = n.substr(prefix.size(), n.size() - prefix.size() - kServiceTail.size());
        }
      }
    }
    return pair;
  }
  if (ends_with(name, kServiceTail) && name.size() > kServiceTail.size()) {
    const std::string stem = name.substr(0, name.size() - kServiceTail.size());
    // The line name may hold '_' itself ("Borgo Varnello_Calmea"): the
    // split is where a line description of that name is present.
    for (std::size_t u = stem.rfind('_'); u != std::string::npos && u > 0; u = stem.rfind('_', u - 1)) {
      const std::string line = stem.substr(0, u);
      if (present(line + std::string(kLineTail))) return ScenarioPair{folder, line, stem.substr(u + 1)};
      if (u == 0) break;
    }
  }
  // No pair for a name with neither tail, or for a service whose line description is absent.
  return std::nullopt;
}

}  // namespace scenario::lsp
