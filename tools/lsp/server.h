// `scenario-tool lsp`: a language server for the two sources of a scenario.
// The server proper answers one message at a time and holds the documents
// the editor opened; run_server() frames messages on a pair of descriptors
// and publishes diagnostics once the author pauses.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/scenario_check.h"
#include "lsp/text.h"
#include "model/diagnostics.h"
#include "platform/file_system.h"

namespace scenario::lsp {

struct ServerOptions {
  FileSystem* files = nullptr;  // where the files not open in the editor are read
  FolderLister list;            // the names a folder holds
  WarningPolicy policy;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();

  // Handles one message body; what is to be sent goes to `out`, one JSON
  // text each.
  void handle(std::string_view body, std::vector<std::string>& out);
  // Checks every scenario whose texts changed and publishes its diagnostics.
  void publish_pending(std::vector<std::string>& out);
  bool has_pending() const { return !pending_.empty(); }

  bool exit_requested() const { return exit_requested_; }
  // 0 after shutdown then exit, 1 otherwise.
  int exit_status() const { return shutdown_ ? 0 : 1; }

  // The last check of the scenario `path` belongs to; null before any.
  const CheckRun* last_check(const std::string& path) const;

 private:
  struct OpenDocument {
    std::string path;
    Document text;
    int version = 0;
    // The text in Windows-1252, made when first needed after a change.
    std::shared_ptr<const Windows1252Text> windows;
  };
  const Windows1252Text& windows_text(OpenDocument& d);
  struct ScenarioState {
    ScenarioPair pair;
    std::unique_ptr<CheckRun> run;
    std::set<std::string> published;  // paths that were sent diagnostics
    // The texts of the open documents as the last check read them, so that
    // a diagnostic's line can be followed through the edits made since.
    std::map<std::string, std::shared_ptr<const Windows1252Text>> checked;
  };

  // The result of a request; throws std::exception for bad parameters.
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, const nlohmann::json& params, std::vector<std::string>& out);
  void mark_changed(const std::string& path);
  nlohmann::json diagnostic_json(const Diagnostic& d, const std::string& path);
  nlohmann::json range_of(const std::string& path, int line, int column, std::string_view source_text);
  nlohmann::json code_actions(const nlohmann::json& params);
  nlohmann::json document_symbols(const std::string& path);
  nlohmann::json formatting(const std::string& uri);
  nlohmann::json definition(const std::string& uri, Position at);
  std::string key_of(const ScenarioPair& p) const;
  std::vector<std::string> open_paths() const;
  // The text of a file in Windows-1252, as the compile reads it.
  std::string file_bytes(const std::string& path);
  // The text of a file as the editor shows it (UTF-8), with its lines; kept
  // until the next change of a document or the next check.
  struct EditorText {
    std::string text;
    std::vector<std::string_view> lines;
  };
  const EditorText& editor_text(const std::string& path);
  ScenarioState* state_of(const std::string& path);

  ServerOptions options_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_requested_ = false;
  std::map<std::string, OpenDocument> documents_;  // by URI
  std::map<std::string, ScenarioState> scenarios_;  // by folder and names
  std::set<std::string> pending_;                   // keys of scenarios_ to check
  std::map<std::string, std::unique_ptr<EditorText>> texts_;  // by path

};

// Runs the server on `in` and `out` (file descriptors) until exit or until
// its input closes. Diagnostics are published once no message came for
// `quiet` (coalescing the changes of a typing author), and at the latest
// `at_most` after the first unpublished change.
int run_server(int in, int out, ServerOptions options,
               std::chrono::milliseconds quiet = std::chrono::milliseconds(60),
               std::chrono::milliseconds at_most = std::chrono::milliseconds(400));

// file:// URIs and paths.
std::string path_of_uri(std::string_view uri);
std::string uri_of_path(std::string_view path);

}  // namespace scenario::lsp
