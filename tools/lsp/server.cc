/*
 * Serves the scenario sources to an editor. handle parses one JSON-RPC message and answers
 * requests or applies notifications, keeping open documents in documents_ by URI. Each open,
 * change or close marks as pending the scenarios that read the file; publish_pending reruns
 * check_scenario on an overlay of the open texts and sends diagnostics file by file. Hover,
 * definition, symbols and code actions read the last CheckRun together with the current text.
 * run_server drives this over two descriptors, a reader thread queuing framed messages while the
 * main thread answers them and publishes pending checks after a pause or a longest wait.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "compiler/kilometre_posts.h"
#include "lsp/assist.h"
#include "lsp/fixes.h"
#include "lsp/layout.h"
#include "lsp/channel.h"
#include "lsp/message_reader.h"
#include "lsp/uri_path.h"
#include "model/file_names.h"
#include "run/run.h"
#include "text/escaping.h"

namespace scenario::lsp {

using tool::in_utf8;

using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// Dumping with error_handler_t::replace turns invalid UTF-8 in a text into replacement characters
// instead of throwing.
std::string error_response(const json& id, int code, const std::string& message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

std::string result_response(const json& id, const json& result) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump(-1, ' ', false,
                                                                        json::error_handler_t::replace);
}

std::string notification_text(const std::string& method, const json& params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump(-1, ' ', false,
                                                                               json::error_handler_t::replace);
}

// Gives -1 for a byte that is not a hex digit, which path_of_uri uses to keep a malformed escape
// as written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole number of a message, clamped far inside int so that a line or a
// character one past it is still an int; anything else is refused (a
// fraction or a string where a line or a version goes).
constexpr int64_t kLargest = int64_t{1} << 30;
// Unsigned values are capped at kLargest and signed ones clamped to plus or minus kLargest: a line
// of 5000000000 becomes 1073741824. Fractions, strings and null throw, which handle reports as
// invalid params or logs.
int int_of(const json& v) {
  if (v.is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(v.get<uint64_t>(), kLargest));
  if (!v.is_number_integer()) throw std::invalid_argument("a whole number was expected, not " + v.dump());
  return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>(), -kLargest, kLargest));
}

Position position_of(const json& p) { return Position{int_of(p.at("line")), int_of(p.at("character"))}; }

json position_json(int line, int character) { return json{{"line", line}, {"character", character}}; }

// Gives the protocol's severity numbers: 1 error, 2 warning, 3 information; the return after the
// switch covers a value outside the enum.
int lsp_severity(Severity s) {
  switch (s) {
    case Severity::kError:
      return 1;
    case Severity::kWarning:
      return 2;
    case Severity::kNote:
      return 3;
  }
  return 3;
}

// ASCII-only lower case: bytes outside A..Z, Windows-1252 letters included, pass unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}


// Where the lines of a checked text stand in the text as it is now. Lines
// before the first changed one keep their number; lines after the last
// changed one move by the lines added or taken away; the lines between
// were edited, and what the check said of them no longer holds.
class LineMoves {
 public:
  // The common prefix and suffix are found line by line, with the suffix limited to what the
  // prefix left so the two never overlap: before {a,b,c} and after {a,x,y,c} give same_start_ 1,
  // same_end_ 1, added_ 1.
  LineMoves(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
      : before_(before.size()), added_(static_cast<long>(after.size()) - static_cast<long>(before.size())) {
    const std::size_t shorter = std::min(before.size(), after.size());
    while (same_start_ < shorter && before[same_start_] == after[same_start_]) ++same_start_;
    while (same_end_ < shorter - same_start_ &&
           before[before.size() - 1 - same_end_] == after[after.size() - 1 - same_end_]) {
      ++same_end_;
    }
  }
  // The line (from 1) that line `line` of the checked text is now; nothing
  // when it was edited.
  std::optional<int> now(int line) const {
    const auto l = static_cast<std::size_t>(line);
    if (l <= same_start_) return line;
    if (l > before_ - same_end_ && l <= before_) return static_cast<int>(static_cast<long>(line) + added_);
    return std::nullopt;
  }

 private:
  std::size_t before_;
  long added_;
  std::size_t same_start_ = 0;
  std::size_t same_end_ = 0;
};

}  // namespace

std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  const bool file = uri.substr(0, scheme.size()) == scheme;
  if (file) uri.remove_prefix(scheme.size());
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 && hex_value(uri[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2])));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return file ? path_of_uri_path(std::move(path)) : path;
}

// Bytes other than ASCII letters, digits and /-._~ are escaped with upper-case hex: a blank
// becomes %20, and each byte of a multi-byte character is escaped on its own.
std::string uri_of_path(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : uri_path_of(path)) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
        std::string_view("/-._~").find(c) != std::string_view::npos) {
      uri.push_back(c);
    } else {
      uri += '%';
      uri += hex[b >> 4];
      uri += hex[b & 15];
    }
  }
  return uri;
}

Server::Server(ServerOptions options) : options_(std::move(options)) {}
Server::~Server() = default;

// Replies are appended to out. A notification adds none unless it fails, and then a
// window/logMessage replaces the error response, since it has no id to answer.
void Server::handle(std::string_view body, std::vector<std::string>& out) {
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    out.push_back(error_response(nullptr, kParseError, "the message is not JSON"));
    return;
  }
  // Without a string method the message is a response or invalid: an object with an id and neither
  // result nor error is answered as a request lacking a method, and a response that has a result
  // or an error gets no answer.
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response to a request of ours (we send none) or nonsense.
    if (message.is_object() && message.contains("id") && !message.contains("result") &&
        !message.contains("error")) {
      json id = message["id"];
      // An id of any other type cannot be echoed, so the error carries a null id.
      if (!id.is_string() && !id.is_number_integer()) id = nullptr;
      out.push_back(error_response(id, kInvalidRequest, "a request needs a method"));
    } else if (!message.is_object() || (!message.contains("result") && !message.contains("error"))) {
      out.push_back(error_response(nullptr, kInvalidRequest, "not a request or a notification"));
    }
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.contains("params") ? message["params"] : json::object();
  if (!message.contains("id")) {
    try {
      notification(method, params, out);
    } catch (const std::exception& e) {
      out.push_back(notification_text(
          "window/logMessage", {{"type", 1}, {"message", method + ": " + std::string(e.what())}}));
    }
    return;
  }
  json id = message["id"];
  if (!id.is_string() && !id.is_number_integer()) {
    out.push_back(error_response(nullptr, kInvalidRequest, "a request's id is a number or a string"));
    return;
  }
  // initialize is answered even when repeated or after shutdown, since it is tested before those
  // guards; change 2 asks for incremental changes, which didChange applies range by range.
  if (method == "initialize") {
    initialized_ = true;
    json capabilities = {
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
        {"definitionProvider", true},
        {"hoverProvider", true},
        {"completionProvider", {{"resolveProvider", false}}},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
        {"documentSymbolProvider", true},
        {"documentFormattingProvider", true},
        {"positionEncoding", "utf-16"},
    };
    out.push_back(result_response(
        id, {{"capabilities", capabilities}, {"serverInfo", {{"name", "scenario-tool lsp"}, {"version", kVersion}}}}));
    return;
  }
  if (!initialized_) {
    out.push_back(error_response(id, kServerNotInitialized, "initialize comes first"));
    return;
  }
  if (shutdown_) {
    out.push_back(error_response(id, kInvalidRequest, "the server is shut down"));
    return;
  }
  if (method == "shutdown") {
    shutdown_ = true;
    out.push_back(result_response(id, nullptr));
    return;
  }
  // Answers that rest on the last check see the texts as they are now.
  // (Code actions need no check: they take their fixes from the current
  // text.)
  if (has_pending() && (method == "textDocument/definition" || method == "textDocument/documentSymbol")) {
    publish_pending(out);
  }
  try {
    json result = request(method, params);
    // request marks an unknown method with a __no_method object, which maps to method-not-found;
    // an exception from a known method maps to invalid params.
    if (result.is_object() && result.contains("__no_method")) {
      out.push_back(error_response(id, kMethodNotFound, "no method " + method));
    } else {
      out.push_back(result_response(id, result));
    }
  } catch (const std::exception& e) {
    out.push_back(error_response(id, kInvalidParams, method + ": " + e.what()));
  }
}

// exit is honoured in any state; any other notification is ignored before initialize and after
// shutdown, and an unknown method does nothing.
void Server::notification(const std::string& method, const json& params, std::vector<std::string>&) {
  if (method == "exit") {
    exit_requested_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    const json& d = params.at("textDocument");
    const std::string uri = d.at("uri").get<std::string>();
    // Opening a URI already open replaces its document; a missing version counts as 0, and the
    // Windows-1252 form is built when first needed.
    OpenDocument doc{path_of_uri(uri), Document(d.at("text").get<std::string>()),
                     d.contains("version") ? int_of(d["version"]) : 0, nullptr};
    const std::string path = doc.path;
    documents_[uri] = std::move(doc);
    mark_changed(path);
  } else if (method == "textDocument/didChange") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto it = documents_.find(uri);
    if (it == documents_.end()) throw std::runtime_error("a change of a document that is not open: " + uri);
    // The changes are checked whole before any is applied.
    const json& changes = params.at("contentChanges");
    // A change without a range replaces the whole text, and each change applies to the text the
    // earlier ones left, in array order.
    std::vector<std::pair<std::optional<Range>, std::string>> edits;
    for (const json& c : changes) {
      std::optional<Range> r;
      if (c.contains("range")) r = Range{position_of(c["range"].at("start")), position_of(c["range"].at("end"))};
      edits.emplace_back(r, c.at("text").get<std::string>());
    }
    // The Windows-1252 form is dropped for a new one; a scenario's checked map may still hold the
    // old pointer, which is how code_actions sees that lines moved since the check.
    it->second.windows.reset();
    for (auto& [r, text] : edits) {
      if (r) {
        it->second.text.replace(*r, text);
      } else {
        it->second.text = Document(std::move(text));
      }
    }
    const json& identifier = params.at("textDocument");
    // An absent or null version keeps the previous one.
    if (identifier.contains("version") && !identifier.at("version").is_null()) {
      it->second.version = int_of(identifier.at("version"));
    }
    mark_changed(it->second.path);
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto it = documents_.find(uri);
    // Closing a document that is not open is ignored, unlike a change to one.
    if (it == documents_.end()) return;
    const std::string path = it->second.path;
    documents_.erase(it);
    mark_changed(path);
  }
}

std::vector<std::string> Server::open_paths() const {
  std::vector<std::string> paths;
  for (const auto& [uri, d] : documents_) paths.push_back(d.path);
  return paths;
}

// Newline separators keep line "a_b" with train "c" apart from line "a" with train "b_c".
std::string Server::key_of(const ScenarioPair& p) const { return p.folder + '\n' + p.line + '\n' + p.train; }

// Every change drops the cached editor texts and marks pending the file's own pair, creating its
// scenario on first sight, and any known scenario whose line or service file is this path or which
// last published diagnostics on it.
void Server::mark_changed(const std::string& path) {
  texts_.clear();
  // The scenario of the file, and any other one that reads it (a service
  // description's line description may belong to several).
  if (auto pair = find_pair(path, open_paths(), options_.list)) {
    const std::string key = key_of(*pair);
    ScenarioState& st = scenarios_[key];
    st.pair = *pair;
    pending_.insert(key);
  }
  for (auto& [key, st] : scenarios_) {
    const std::string line_file = join_path(st.pair.folder, nomi::linea_txt(st.pair.line));
    const std::string service_file = join_path(st.pair.folder, nomi::treno_txt(st.pair.line, st.pair.train));
    if (path == line_file || path == service_file || st.published.count(path)) pending_.insert(key);
  }
}

// A scenario that published diagnostics on the path is taken first, the first in key order;
// otherwise only a scenario that mark_changed already created for the path's pair is returned.
Server::ScenarioState* Server::state_of(const std::string& path) {
  for (auto& [key, st] : scenarios_) {
    if (st.published.count(path)) return &st;
  }
  if (auto pair = find_pair(path, open_paths(), options_.list)) {
    auto it = scenarios_.find(key_of(*pair));
    if (it != scenarios_.end()) return &it->second;
  }
  return nullptr;
}

// state_of changes no member; the cast lets this const accessor call it.
const CheckRun* Server::last_check(const std::string& path) const {
  auto* self = const_cast<Server*>(this);
  ScenarioState* st = self->state_of(path);
  return st ? st->run.get() : nullptr;
}

// Cached per path until texts_ is cleared on the next change or publish; lines are views into the
// cached text. An open document's text wins (the last one if several URIs share the path);
// otherwise the file's bytes go through in_utf8, and an unread file gives an empty text.
const Server::EditorText& Server::editor_text(const std::string& path) {
  std::unique_ptr<EditorText>& cached = texts_[path];
  if (cached) return *cached;
  cached = std::make_unique<EditorText>();
  bool open = false;
  for (const auto& [uri, d] : documents_) {
    if (d.path == path) {
      cached->text = d.text.text();
      open = true;
    }
  }
  if (!open) {
    std::string bytes;
    if (options_.files) (void)options_.files->read(path, &bytes);
    cached->text = in_utf8(bytes);
  }
  cached->lines = split_lines(cached->text);
  return *cached;
}

// Converted once per document text and shared: the same pointer goes into a scenario's checked
// map, so equal pointers mean the text has not changed since the check.
const Windows1252Text& Server::windows_text(OpenDocument& d) {
  if (!d.windows) d.windows = std::make_shared<const Windows1252Text>(to_windows_1252(d.text.text()));
  return *d.windows;
}

// Open documents give their Windows-1252 bytes; other files are read as stored, and the result is
// empty when the read fails or no file system is set.
std::string Server::file_bytes(const std::string& path) {
  for (auto& [uri, d] : documents_) {
    if (d.path == path) return windows_text(d).bytes;
  }
  std::string bytes;
  if (options_.files) (void)options_.files->read(path, &bytes);
  return bytes;
}

json Server::range_of(const std::string& path, int line, int column, std::string_view source_text) {
  if (line <= 0) return json{{"start", position_json(0, 0)}, {"end", position_json(0, 0)}};
  const std::vector<std::string_view>& lines = editor_text(path).lines;
  if (static_cast<std::size_t>(line) > lines.size()) {
    return json{{"start", position_json(line - 1, 0)}, {"end", position_json(line - 1, 0)}};
  }
  const std::string_view utf8_line = lines[static_cast<std::size_t>(line - 1)];
  const std::string bytes = to_windows_1252(utf8_line).bytes;
  std::size_t start = 0;
  std::size_t end = bytes.size();
  // With a column the range runs from it to the field's end; column 0 covers the whole line.
  if (column > 0) {
    start = std::min(bytes.size(), static_cast<std::size_t>(column - 1));
    // To the end of the field, blanks after it left out, or the text the
    // diagnostic quotes when it is shorter.
    std::size_t field_end = bytes.find(',', start);
    if (field_end == std::string::npos) field_end = bytes.size();
    while (field_end > start && (bytes[field_end - 1] == ' ' || bytes[field_end - 1] == '\t')) --field_end;
    end = field_end;
    // For a field "abc  ," at start 0, source text "ab" gives end 2; "abc" is not shorter than the
    // field and leaves end at 3.
    if (!source_text.empty() && start + source_text.size() < end &&
        std::string_view(bytes).substr(start, source_text.size()) == source_text) {
      end = start + source_text.size();
    }
    // An empty field still gets a one-character range when there is a character to cover.
    if (end == start && end < bytes.size()) ++end;
  }
  return json{{"start", position_json(line - 1, utf16_column(utf8_line, start))},
              {"end", position_json(line - 1, utf16_column(utf8_line, end))}};
}

// Related locations without a file are dropped; each message goes through in_utf8 before it enters
// the JSON.
json Server::diagnostic_json(const Diagnostic& d, const std::string& path) {
  json out = {{"range", range_of(path, d.where.line, d.where.column, d.source_text)},
              {"severity", lsp_severity(d.severity)},
              {"source", "scenario"},
              {"message", in_utf8(d.message)}};
  if (!d.code.empty()) out["code"] = d.code;
  json related = json::array();
  for (const RelatedLocation& r : d.related) {
    if (r.where.file.empty()) continue;
    related.push_back({{"location",
                        {{"uri", uri_of_path(r.where.file)},
                         {"range", range_of(r.where.file, r.where.line, r.where.column, {})}}},
                       {"message", in_utf8(r.message)}});
  }
  if (!related.empty()) out["relatedInformation"] = related;
  return out;
}

void Server::publish_pending(std::vector<std::string>& out) {
  // Moving out leaves pending_ in an unspecified state, so clear makes it empty.
  const std::set<std::string> keys = std::move(pending_);
  pending_.clear();
  texts_.clear();  // files beside the open ones may have changed
  for (const std::string& key : keys) {
    auto found = scenarios_.find(key);
    if (found == scenarios_.end()) continue;
    ScenarioState& st = found->second;
    const std::string line_file = join_path(st.pair.folder, nomi::linea_txt(st.pair.line));
    // Without a train no service path is formed, and only the line file and earlier published
    // files get entries.
    const std::string service_file =
        st.pair.train.empty() ? std::string() : join_path(st.pair.folder, nomi::treno_txt(st.pair.line, st.pair.train));

    OverlayFileSystem overlay(*options_.files);
    std::map<std::string, std::shared_ptr<const Windows1252Text>> checked;
    Diagnostics missing_characters;
    // Every open document in the scenario's folder is overlaid, not only the pair's two files, so
    // the check reads the edited text of any file it opens there.
    for (auto& [uri, d] : documents_) {
      if (folder_of(d.path) != st.pair.folder) continue;
      const Windows1252Text& t = windows_text(d);
      // Characters Windows-1252 cannot hold become warnings at their place in the open text,
      // listed before the check's own diagnostics.
      for (const Windows1252Text::Missing& m : t.missing) {
        Diagnostic x;
        x.severity = Severity::kWarning;
        x.code = std::string(kUtf8Text);
        x.where = SourceLocation{d.path, m.line, m.column};
        x.message = "this character has no place in Windows-1252, the code page the files are read in: "
                    "the compile reads '?' here";
        missing_characters.push_back(std::move(x));
      }
      overlay.texts[d.path] = t.bytes;
      // checked keeps the very text objects the check read, for code_actions to compare with the
      // current ones.
      checked[d.path] = d.windows;
    }
    st.checked = std::move(checked);
    apply_policy(missing_characters, options_.policy);
    st.run = std::make_unique<CheckRun>(
        check_scenario(overlay, st.pair.folder, st.pair.line, st.pair.train, options_.policy));
    Diagnostics all = std::move(missing_characters);
    all.insert(all.end(), st.run->diagnostics.begin(), st.run->diagnostics.end());
    // A read failure goes on the service file when that is the failed path and on the line file
    // otherwise; with no train it is not added here.
    if (st.run->io_error && !st.pair.train.empty()) {
      Diagnostic x;
      x.code = "";
      const std::string& p = st.run->io_error->path;
      x.where = SourceLocation{p == service_file ? service_file : line_file, 0, 0};
      x.message = "cannot read " + p + ": " + st.run->io_error->reason;
      all.push_back(std::move(x));
    }

    // Each file of the pair and each file that had diagnostics last time gets an entry even when
    // empty, so the editor clears problems that are gone.
    std::map<std::string, json> by_file;
    by_file[line_file] = json::array();
    if (!service_file.empty()) by_file[service_file] = json::array();
    for (const std::string& p : st.published) by_file[p] = json::array();
    for (const Diagnostic& d : all) {
      // A problem of the route as a whole (no file) is shown on the line
      // description.
      const std::string& file = d.where.file.empty() ? line_file : d.where.file;
      by_file[file].push_back(diagnostic_json(d, file));
    }
    st.published.clear();
    for (auto& [file, list] : by_file) {
      json params = {{"uri", uri_of_path(file)}, {"diagnostics", list}};
      for (const auto& [uri, d] : documents_) {
        // An open document's version goes with its notification; a file not open is sent without
        // one.
        if (d.path == file) params["version"] = d.version;
      }
      out.push_back(notification_text("textDocument/publishDiagnostics", params));
      // Only files that got some diagnostic are remembered, so a file cleared once is not sent an
      // empty list again.
      if (!list.empty()) st.published.insert(file);
    }
  }
}

// Each branch reads textDocument.uri itself, and a missing key throws, which handle reports as
// invalid params. Completion uses only the current text; hover also gets the last check, which may
// be older than the text.
json Server::request(const std::string& method, const json& params) {
  if (method == "textDocument/codeAction") return code_actions(params);
  if (method == "textDocument/hover" || method == "textDocument/completion") {
    const std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
    const Position at = position_of(params.at("position"));
    const std::string& text = editor_text(path).text;
    if (method == "textDocument/completion") return completion(text, source_kind(path), at);
    const std::optional<HoverText> h = hover(text, source_kind(path), at, last_check(path), path);
    if (!h) return nullptr;
    return json{{"contents", {{"kind", "markdown"}, {"value", h->markdown}}},
                {"range", {{"start", position_json(h->range.start.line, h->range.start.character)},
                           {"end", position_json(h->range.end.line, h->range.end.character)}}}};
  }
  if (method == "textDocument/documentSymbol") {
    return document_symbols(path_of_uri(params.at("textDocument").at("uri").get<std::string>()));
  }
  if (method == "textDocument/formatting") {
    return formatting(params.at("textDocument").at("uri").get<std::string>());
  }
  if (method == "textDocument/definition") {
    return definition(params.at("textDocument").at("uri").get<std::string>(), position_of(params.at("position")));
  }
  return json{{"__no_method", true}};
}

json Server::code_actions(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string path = path_of_uri(uri);
  const Range asked{position_of(params.at("range").at("start")), position_of(params.at("range").at("end"))};
  // The request's lines count from 0 and may come reversed; first and last are the 1-based lines
  // that diagnostics and edits use.
  const int first = std::min(asked.start.line, asked.end.line) + 1;
  const int last = std::max(asked.start.line, asked.end.line) + 1;
  json actions = json::array();
  ScenarioState* st = state_of(path);
  if (!st || !st->run) return actions;
  // The fixes are made on the text as it is now. The last check says where
  // its problems were; a line edited since has none until the next check.
  std::shared_ptr<const Windows1252Text> now;
  for (auto& [u, d] : documents_) {
    if (d.path == path) {
      // windows_text fills d.windows when it is missing, so now is set for any open document.
      windows_text(d);
      now = d.windows;
    }
  }
  // A file that is not open is read from the file system, and moves stays empty, with no text
  // object to compare.
  const std::string bytes = now ? std::string() : file_bytes(path);
  const std::vector<std::string_view> lines = split_lines(now ? now->bytes : bytes);
  std::optional<LineMoves> moves;
  // Line moves are worked out only when the open text is a different object from the one the check
  // read.
  if (auto c = st->checked.find(path); c != st->checked.end() && c->second && now && c->second != now) {
    moves.emplace(split_lines(c->second->bytes), lines);
  }
  const std::vector<std::string_view>& shown = editor_text(path).lines;
  for (const Diagnostic& d : st->run->diagnostics) {
    if (d.where.file != path) continue;
    std::optional<int> line = d.where.line;
    if (d.where.line > 0 && moves) line = moves->now(d.where.line);
    if (!line || (*line > 0 && (*line < first || *line > last))) continue;
    Diagnostic here = d;
    here.where.line = *line;
    std::optional<Fix> fix = fix_for(here, lines);
    // The edit must fall within the asked lines and the editor's lines, since its columns are
    // turned into UTF-16 on that shown line.
    if (!fix || fix->edit.line < first || fix->edit.line > last ||
        static_cast<std::size_t>(fix->edit.line) > shown.size()) {
      continue;
    }
    const std::string_view utf8_line = shown[static_cast<std::size_t>(fix->edit.line - 1)];
    const json range = {
        {"start", position_json(fix->edit.line - 1, utf16_column(utf8_line, static_cast<std::size_t>(fix->edit.column)))},
        {"end", position_json(fix->edit.line - 1,
                              utf16_column(utf8_line, static_cast<std::size_t>(fix->edit.column + fix->edit.length)))}};
    // Each action carries the diagnostic at its current line and one edit of this URI replacing
    // the edit's range with its text.
    actions.push_back({{"title", in_utf8(fix->title)},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({diagnostic_json(here, path)})},
                       {"edit", {{"changes", {{uri, json::array({{{"range", range}, {"newText", in_utf8(fix->edit.text)}}})}}}}}});
  }
  return actions;
}

// The laid-out text replaces the whole document in one edit that ends at the last editor line's
// end; a file already laid out gives no edits.
json Server::formatting(const std::string& uri) {
  const std::string path = path_of_uri(uri);
  const std::string bytes = file_bytes(path);
  const std::string laid_out = lay_out(bytes);
  json edits = json::array();
  if (laid_out == bytes) return edits;
  const std::vector<std::string_view>& lines = editor_text(path).lines;
  const int last = static_cast<int>(lines.size()) - 1;
  edits.push_back({{"range",
                    {{"start", position_json(0, 0)},
                     {"end", position_json(last, utf16_column(lines.back(), lines.back().size()))}}},
                   {"newText", in_utf8(laid_out)}});
  return edits;
}

// Section headers, lines starting with '[' and holding ']', become namespace symbols (kind 3)
// whose range grows over the rows after them, which become their children. Stations (kind 19) are
// named by their 18th field without quotes, signals (24) and indicators (14) by keyword and
// position. Rows before any header stay at the top level, listed before the sections.
json Server::document_symbols(const std::string& path) {
  const std::vector<std::string_view>& lines = editor_text(path).lines;
  const CheckRun* run = last_check(path);
  std::optional<chilometrica> posts;
  // With a last check a position is written through a chilometrica built from its tabella_sim;
  // without one, as metres.
  if (run) posts.emplace(run->state.tabella_sim);
  json sections = json::array();
  json loose = json::array();
  auto line_range = [&](int from, int to) {
    return json{{"start", position_json(from, 0)},
                {"end", position_json(to, utf16_column(lines[static_cast<std::size_t>(to)],
                                                       lines[static_cast<std::size_t>(to)].size()))}};
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = trimmed(lines[i]);
    if (t.empty()) continue;
    const int n = static_cast<int>(i);
    if (t.front() == '[' && t.find(']') != std::string_view::npos) {
      sections.push_back({{"name", std::string(t)}, {"kind", 3}, {"range", line_range(n, n)},
                          {"selectionRange", line_range(n, n)}, {"children", json::array()}});
      continue;
    }
    const std::vector<LineField> fields = fields_of(lines[i]);
    const std::string keyword = lower(trimmed(fields[0].text));
    std::string name;
    int kind = 0;
    if (keyword.find("stazione") != std::string::npos && fields.size() >= 18) {
      std::string_view station = trimmed(fields[17].text);
      if (station.size() >= 2 && station.front() == '"' && station.back() == '"') {
        station = station.substr(1, station.size() - 2);
      }
      name = std::string(station);
      kind = 19;
    } else if (keyword.find("segnale") != std::string::npos || keyword.find("indicatori_v") != std::string::npos ||
               (keyword.find("cartello") != std::string::npos && keyword.find("indicat") != std::string::npos)) {
      kind = keyword.find("segnale") != std::string::npos ? 24 : 14;
      if (fields.size() < 2) continue;
      const std::string x(trimmed(fields[1].text));
      char* end = nullptr;
      // The second field, trimmed, must be a whole number: " 1250" gives 1250, while anything
      // after the digits skips the row.
      const long long metres = std::strtoll(x.c_str(), &end, 10);
      if (x.empty() || *end != '\0') continue;
      name = std::string(trimmed(fields[0].text)) + " " +
             (posts ? testo_post(posts->post(metres)) : std::to_string(metres) + " m");
    } else {
      continue;
    }
    json symbol = {{"name", name.empty() ? std::string("(no name)") : name},
                   {"kind", kind},
                   {"range", line_range(n, n)},
                   {"selectionRange", line_range(n, n)}};
    if (sections.empty()) {
      loose.push_back(symbol);
    } else {
      sections.back()["children"].push_back(symbol);
      // The section's range is extended to end at this row.
      sections.back()["range"]["end"] = line_range(n, n)["end"];
    }
  }
  for (json& s : sections) loose.push_back(std::move(s));
  return loose;
}

// A diagnostic on the asked line leads to its first related location that has a file and a line;
// otherwise the row's position selects a cell of the compiled state, and the answer is the row
// that placed it, unless that is the asked row itself.
json Server::definition(const std::string& uri, Position at) {
  const std::string path = path_of_uri(uri);
  const CheckRun* run = last_check(path);
  if (!run) return nullptr;
  const int line = at.line + 1;
  auto location = [&](const SourceLocation& w) {
    return json{{"uri", uri_of_path(w.file)}, {"range", range_of(w.file, w.line, 0, {})}};
  };
  // From a diagnostic of this line to the place that explains it.
  for (const Diagnostic& d : run->diagnostics) {
    if (d.where.file != path || d.where.line != line) continue;
    for (const RelatedLocation& r : d.related) {
      if (!r.where.file.empty() && r.where.line > 0) return location(r.where);
    }
  }
  // From a row's position to the row that placed what its cell holds.
  const std::vector<std::string_view>& lines = editor_text(path).lines;
  if (static_cast<std::size_t>(at.line) >= lines.size() || at.line < 0 || !run->state.dimensionato()) return nullptr;
  const std::vector<LineField> fields = fields_of(lines[static_cast<std::size_t>(at.line)]);
  if (fields.size() < 2) return nullptr;
  const std::string x(trimmed(fields[1].text));
  char* end = nullptr;
  const long long metres = std::strtoll(x.c_str(), &end, 10);
  if (x.empty() || *end != '\0') return nullptr;
  // Two cells are tried, metres/50 + 1 and then metres/50, both rounded half away from zero: 1225
  // m gives 26 (25.5) and then 25 (24.5).
  for (long long c : {std::llround(metres / 50.0 + 1), std::llround(metres / 50.0)}) {
    const SourceLocation origin = run->state.luogo_origine(c);
    if (!origin.file.empty() && origin.line > 0 && !(origin.file == path && origin.line == line)) {
      return location(origin);
    }
  }
  return nullptr;
}

// The loop over a pair of descriptors: a reader thread takes messages off
// the input as they come, so that the main thread knows when the author has
// paused and a check is due.
namespace {

// Shared through shared_ptr by the detached reader and the main loop, under mutex; the reader sets
// closed when its input ends, and every push or close signals ready.
struct Inbox {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<bool, std::string>> messages;  // (is a fault, body or why)
  bool closed = false;
};

}  // namespace

int run_server(int in, int out, ServerOptions options, std::chrono::milliseconds quiet,
               std::chrono::milliseconds at_most) {
  auto inbox = std::make_shared<Inbox>();
  // The reader frames the bytes into whole messages or header faults and queues each one; a read
  // count of zero or less ends it.
  std::thread reader([inbox, in] {
    MessageReader framing;
    char buffer[65536];
    for (;;) {
      const long long n = read_some(in, buffer, sizeof buffer);
      if (n <= 0) break;
      framing.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      std::string body;
      // Every complete message in the buffer is taken after each read, since one read may bring
      // several.
      for (MessageReader::Kind k; (k = framing.next(body)) != MessageReader::Kind::kNone;) {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->messages.emplace_back(k == MessageReader::Kind::kFault, std::move(body));
        inbox->ready.notify_one();
      }
    }
    std::lock_guard<std::mutex> lock(inbox->mutex);
    inbox->closed = true;
    inbox->ready.notify_one();
  });
  // The reader may stay blocked on its input after an exit message; the
  // process ends with it.
  reader.detach();

  Server server(std::move(options));
  using clock = std::chrono::steady_clock;
  // Set at the oldest change not yet published, so that publishing comes at most at_most after it
  // however busy the input is.
  std::optional<clock::time_point> first_unpublished;
  for (;;) {
    std::unique_lock<std::mutex> lock(inbox->mutex);
    if (inbox->messages.empty() && !inbox->closed) {
      if (server.has_pending()) {
        if (!first_unpublished) first_unpublished = clock::now();
        // The wait ends at the earlier of quiet from now and at_most from the first pending
        // change: with quiet 300 ms and at_most 2 s a check runs after a 300 ms pause, or 2 s
        // after the first change during steady typing.
        const auto deadline = std::min(clock::now() + quiet, *first_unpublished + at_most);
        inbox->ready.wait_until(lock, deadline, [&] { return !inbox->messages.empty() || inbox->closed; });
      } else {
        inbox->ready.wait(lock, [&] { return !inbox->messages.empty() || inbox->closed; });
      }
    }
    std::vector<std::string> replies;
    // A check is due when no message waits (the quiet wait ran out) or the longest wait has
    // passed; publishing then comes before the next message.
    const bool due = server.has_pending() && first_unpublished &&
                     (inbox->messages.empty() || clock::now() >= *first_unpublished + at_most);
    if (!inbox->messages.empty() && !due) {
      auto [fault, body] = std::move(inbox->messages.front());
      inbox->messages.pop_front();
      lock.unlock();
      if (fault) {
        replies.push_back(error_response(nullptr, kParseError, "malformed header: " + body));
      } else {
        server.handle(body, replies);
      }
      if (server.has_pending() && !first_unpublished) first_unpublished = clock::now();
    } else if (server.has_pending()) {
      lock.unlock();
      server.publish_pending(replies);
      first_unpublished.reset();
    } else if (inbox->closed && inbox->messages.empty()) {
      return server.exit_status();
    } else {
      continue;
    }
    for (const std::string& r : replies) {
      // Replies are framed and written in order; a failed write ends the loop with status 1.
      if (!write_all(out, frame(r))) return 1;
    }
    // After exit the loop returns without waiting for the input to close.
    if (server.exit_requested()) return server.exit_status();
  }
}

}  // namespace scenario::lsp
