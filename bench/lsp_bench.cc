// The language server on the 1,000,000 m route: the time from a change of
// the service description to its diagnostics being ready, beside one
// `scenario-tool check` process on the same files; and the time of the code
// actions asked right after a change, of a hover and of a completion in the
// process. Medians; prints one line a figure.
//
//   scenario_lsp_bench [RUNS]     (default 15 changes and checks, 100 hovers)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/scenario_check.h"
#include "lsp/server.h"
#include "model/file_names.h"
#include "platform/file_system.h"
#include "run/run.h"
#include "support.h"
#include "support/scenario_generator.h"
#include "text/escaping.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;
using nlohmann::json;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string message(int id, const std::string& method, const json& params) {
  json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  if (id > 0) m["id"] = id;
  return m.dump();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace scenario;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const testing::RandomScenario g = testing::generate_long_route(1);
  bench::temp_folder folder;
  PosixFileSystem fs;
  const std::string line = nome_linea_incorporata, train = nome_treno_incorporato;
  const std::string line_path = join_path(folder.path(), nomi::linea_txt(line));
  const std::string service_path = join_path(folder.path(), nomi::treno_txt(line, train));
  (void)fs.write(line_path, g.linea);
  (void)fs.write(service_path, g.treno);
  std::printf("route: %d m; line description %zu bytes, service description %zu bytes\n", g.lunghezza,
              g.linea.size(), g.treno.size());

  // One check process, as an author would run it.
  std::vector<double> process;
  const std::string tool = SCENARIO_TOOL;
  for (int i = 0; i < runs; ++i) {
    const char* args[] = {tool.c_str(), "check", "--dir", folder.path().c_str(), "--line", line.c_str(),
                          "--train", train.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = clock_type::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char**>(args), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    process.push_back(ms_since(t0));
    posix_spawn_file_actions_destroy(&actions);
  }

  lsp::ServerOptions options;
  options.files = &fs;
  options.list = lsp::disk_lister();
  lsp::Server server(options);
  std::vector<std::string> out;
  server.handle(message(1, "initialize", {{"capabilities", json::object()}}), out);
  const std::string line_uri = lsp::uri_of_path(line_path), service_uri = lsp::uri_of_path(service_path);
  for (const auto& [uri, text] : {std::pair{line_uri, g.linea}, std::pair{service_uri, g.treno}}) {
    server.handle(message(0, "textDocument/didOpen",
                          {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", 1},
                                             {"text", tool::in_utf8(text)}}}}),
                  out);
  }
  server.publish_pending(out);

  // The line of a speed row and of a station row of the service description.
  int speed_line = -1, station_line = -1, row = 0;
  for (std::size_t a = 0, b; a < g.treno.size(); a = b + 1, ++row) {
    b = g.treno.find('\n', a);
    if (b == std::string::npos) b = g.treno.size();
    const std::string_view l(g.treno.data() + a, b - a);
    if (speed_line < 0 && l.rfind("velocita", 0) == 0 && row > 5) speed_line = row;
    if (station_line < 0 && l.rfind("stazione", 0) == 0) station_line = row;
  }
  // A change of one speed limit, typed and typed back, then its diagnostics.
  std::vector<double> change;
  for (int i = 0; i < runs; ++i) {
    out.clear();
    const auto t0 = clock_type::now();
    server.handle(message(0, "textDocument/didChange",
                          {{"textDocument", {{"uri", service_uri}, {"version", i + 2}}},
                           {"contentChanges",
                            {{{"range", {{"start", {{"line", speed_line}, {"character", 0}}},
                                         {"end", {{"line", speed_line}, {"character", 1}}}}},
                              {"text", i % 2 ? "v" : "V"}}}}}),
                  out);
    server.publish_pending(out);
    change.push_back(ms_since(t0));
  }
  // The code actions at the row being typed, asked right after each change
  // as an editor asks them while the author types: answered from the text
  // as it is, no check run for them.
  std::vector<double> actions;
  for (int i = 0; i < runs; ++i) {
    out.clear();
    server.handle(message(0, "textDocument/didChange",
                          {{"textDocument", {{"uri", service_uri}, {"version", runs + i + 2}}},
                           {"contentChanges",
                            {{{"range", {{"start", {{"line", speed_line}, {"character", 0}}},
                                         {"end", {{"line", speed_line}, {"character", 1}}}}},
                              {"text", i % 2 ? "v" : "V"}}}}}),
                  out);
    const json at = {{"start", {{"line", speed_line}, {"character", 0}}},
                     {"end", {{"line", speed_line}, {"character", 0}}}};
    const auto t0 = clock_type::now();
    server.handle(message(200 + i, "textDocument/codeAction",
                          {{"textDocument", {{"uri", service_uri}}}, {"range", at},
                           {"context", {{"diagnostics", json::array()}}}}),
                  out);
    actions.push_back(ms_since(t0));
  }
  server.publish_pending(out);
  std::vector<double> hover, completion;
  for (int i = 0; i < 100; ++i) {
    out.clear();
    auto t0 = clock_type::now();
    server.handle(message(100 + i, "textDocument/hover",
                          {{"textDocument", {{"uri", service_uri}}},
                           {"position", {{"line", station_line}, {"character", 12}}}}),
                  out);
    hover.push_back(ms_since(t0));
    t0 = clock_type::now();
    server.handle(message(300 + i, "textDocument/completion",
                          {{"textDocument", {{"uri", service_uri}}},
                           {"position", {{"line", speed_line}, {"character", 0}}}}),
                  out);
    completion.push_back(ms_since(t0));
  }
  std::printf("scenario-tool check, one process:         median %8.1f ms (%d runs)\n", median(process), runs);
  std::printf("lsp: a change to its diagnostics:          median %8.1f ms (%d changes)\n", median(change), runs);
  std::printf("lsp: code actions right after a change:   median %8.3f ms (%d changes)\n", median(actions), runs);
  std::printf("lsp: hover on a station's position:        median %8.3f ms (100)\n", median(hover));
  std::printf("lsp: completion at a row's start:          median %8.3f ms (100)\n", median(completion));
  return 0;
}
