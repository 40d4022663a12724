// scenario-tool lsp spoken to over a pipe as an editor does: a child
// process on two pipes, every wait bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lsp/layout.h"
#include "lsp/message_reader.h"
#include "lsp/server.h"
#include "support/test_support.h"
#include "tools/lsp_fixture.h"

namespace scenario::testing {
namespace {

using namespace lsp_scenario;
using nlohmann::json;

// scenario-tool lsp as a child process on two pipes. Every wait is bounded.
class LspProcess {
 public:
  // Starts scenario-tool lsp as a child whose standard input and output are the two pipes. The
  // child's input reaches end of file only when every write end of to_child is closed, and the
  // parent's reads reach end of file only when every write end of from_child is closed, so each
  // side closes the ends it does not use.
  LspProcess() {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // Puts the pipe ends on descriptors 0 and 1 before exec, so the server's standard input and
      // output are the pipes.
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      const std::string exe = std::string(SCENARIO_BIN_DIR) + "/scenario-tool";
      execl(exe.c_str(), exe.c_str(), "lsp", static_cast<char*>(nullptr));
      // Runs only when execl fails. The child ends at once with 127; the parent then reads end of
      // file, and next() returns null.
      _exit(127);
    }
    // Without these closes the parent would hold a write end of from_child, and a read after the
    // child's end would wait for the whole timeout instead of seeing end of file.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    // Writing to a pipe whose reader has ended would otherwise kill the test process; with SIGPIPE
    // ignored, write returns an error and the ASSERT in send_raw reports it.
    signal(SIGPIPE, SIG_IGN);
  }
  // Closing in_ first lets a child still running see end of file. A child already reaped by
  // wait_exit is not signalled again; any other child is killed and waited for, so no process
  // outlives the test.
  ~LspProcess() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A short or failed write fails the test. Being an ASSERT in a void function, it returns only
  // from send_raw, not from the test.
  void send_raw(const std::string& bytes) { ASSERT_EQ(write(in_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // lsp::frame wraps the JSON text in the message framing that the MessageReader below reads back.
  void send(const json& message) { send_raw(lsp::frame(message.dump())); }
  void request(int id, const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void notify(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // The next message, or null after `seconds` without one.
  json next(double seconds = 10) {
    // For example, seconds = 10 gives a deadline 10000 ms from now; it is counted from this call,
    // not from the start of until().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    std::string body;
    for (;;) {
      // The reader is asked before any wait, because an earlier read can have brought more than
      // one message.
      const lsp::MessageReader::Kind k = reader_.next(body);
      if (k == lsp::MessageReader::Kind::kMessage) return json::parse(body);
      // A framing fault is handed back as an object with a "framing" member, so a caller sees it
      // as a message. Predicates that look for "id" or "method" pass it over, and until() keeps it
      // in seen.
      if (k == lsp::MessageReader::Kind::kFault) return json{{"framing", body}};
      // The milliseconds left also bound poll, so no wait goes past the deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return nullptr;
      pollfd p{out_, POLLIN, 0};
      // A timeout or an interrupted poll goes round again; the deadline check above then returns
      // null.
      if (poll(&p, 1, int(left.count())) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(out_, buf, sizeof buf);
      // Zero is end of file: the child has closed its output, so no message can come.
      if (n <= 0) return nullptr;
      // Whatever was read, even part of a message, goes to the reader, which keeps it until the
      // message is whole.
      reader_.feed(std::string_view(buf, size_t(n)));
    }
  }
  // The first message that `wanted` accepts, among those passed over
  // before, then those to come.
  json until(const std::function<bool(const json&)>& wanted, double seconds = 10) {
    // Messages passed over by earlier calls are kept in seen, in the order they came. For example,
    // a diagnostics notification that came before a response stays available to a later
    // diagnostics_of. The first match is taken out, so it is not returned twice.
    for (auto it = seen.begin(); it != seen.end(); ++it) {
      if (wanted(*it)) {
        json m = *it;
        // The iterator is invalid after erase; the function returns at once and never uses it
        // again.
        seen.erase(it);
        return m;
      }
    }
    // Each call to next() gets the full timeout again. A stream of unwanted messages can therefore
    // make the whole wait longer than seconds; it ends only after seconds without any message.
    for (json m; !(m = next(seconds)).is_null();) {
      if (wanted(m)) return m;
      seen.push_back(m);
    }
    return nullptr;
  }
  // Only responses carry an id; notifications have none. Each request therefore needs an id of its
  // own, or an older answer with the same id could be taken.
  json response(int id) {
    return until([id](const json& m) { return m.contains("id") && m["id"] == id; });
  }
  // The next diagnostics of `uri`, with `version` when it is given.
  json diagnostics_of(const std::string& uri, std::optional<int> version = std::nullopt) {
    // The lambda captures uri and version by reference; this is safe because until() calls it only
    // before diagnostics_of returns.
    return until([&](const json& m) {
      // A publish without a version reads as -1, so a wait for a given version passes over it.
      return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
             (!version || m["params"].value("version", -1) == *version);
    });
  }
  // Closing the child's input gives it end of file. The -1 stops the destructor from closing the
  // descriptor again.
  void close_input() {
    close(in_);
    in_ = -1;
  }
  // The exit status, or -1 when the process did not end within `seconds`.
  int wait_exit(double seconds = 10) {
    // Polls every 10 ms, for example 1000 tries for seconds = 10. WNOHANG keeps each check from
    // blocking.
    for (int i = 0; i < int(seconds * 100); ++i) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        // A normal end gives its exit code; an end by a signal gives 128 plus the signal's number,
        // for example 137 for SIGKILL. Once set, status_ keeps the destructor from killing the
        // child.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return *status_;
      }
      usleep(10000);
    }
    return -1;
  }
  // Public so that a test can clear it, and so that later waits match only messages that come
  // after.
  std::vector<json> seen;

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  lsp::MessageReader reader_;
  std::optional<int> status_;
};

// Each test gets its own folder holding the small scenario, and a server that has finished the
// initialize handshake. The members are built before SetUp runs, so the process is started before
// the files are written.
class LspServer : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.file(kLineFile), kLineText);
    write_file(dir.file(kServiceFile), kServiceText);
    line_uri = lsp::uri_of_path(dir.file(kLineFile));
    service_uri = lsp::uri_of_path(dir.file(kServiceFile));
    // Id 1 is taken by initialize here. The tests use other ids, so response() never matches this
    // answer again.
    lsp.request(1, "initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}});
    const json r = lsp.response(1);
    ASSERT_TRUE(r.contains("result")) << r;
    // The initialized notification is sent only after the response to initialize, in the order the
    // protocol requires.
    lsp.notify("initialized", json::object());
  }
  void open(const std::string& uri, const std::string& text) {
    lsp.notify("textDocument/didOpen",
               {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", text}}}});
  }
  // Lines and characters start at zero, as in the protocol; characters count UTF-16 units.
  static json range(int l0, int c0, int l1, int c1) {
    return {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}};
  }
  // The codes are kept in the order published. A diagnostic without a code reads as an empty
  // string.
  static std::vector<std::string> codes(const json& published) {
    std::vector<std::string> out;
    for (const json& d : published["params"]["diagnostics"]) out.push_back(d.value("code", ""));
    return out;
  }
  TempDir dir;
  LspProcess lsp;
  std::string line_uri, service_uri;
};

TEST_F(LspServer, PublishesTheDiagnosticsOfCheckForBothFilesOfThePair) {
  open(line_uri, kLineText);
  const json line = lsp.diagnostics_of(line_uri);
  ASSERT_FALSE(line.is_null());
  // Row 3 holds the misspelt keyword and row 5 the reversed tunnel; the codes come in that order.
  ASSERT_EQ(codes(line), (std::vector<std::string>{"unknown-keyword", "tunnel-reversed"})) << line;
  const json& misspelt = line["params"]["diagnostics"][0];
  // "pendanza" is eight characters, from 0 to 8 on row 3.
  EXPECT_EQ(misspelt["range"], range(3, 0, 3, 8));
  // Severity 2 is a warning in the protocol.
  EXPECT_EQ(misspelt["severity"], 2);
  // The service description, not open, is checked from its file.
  const json service = lsp.diagnostics_of(service_uri);
  ASSERT_FALSE(service.is_null());
  EXPECT_EQ(codes(service), (std::vector<std::string>{"leftover-values"})) << service;
  // Row 3 is "velocita, 500, 12,5": the comma at 17 ends the value 12, and the "5" at 18 to 19 is
  // the value left over.
  EXPECT_EQ(service["params"]["diagnostics"][0]["range"], range(3, 18, 3, 19));
}

TEST_F(LspServer, AnswersEachRequestOnTheSmallScenario) {
  open(line_uri, kLineText);
  open(service_uri, kServiceText);
  // Waiting for the service's diagnostics lets the server finish reading both open files before
  // any request is made.
  ASSERT_FALSE(lsp.diagnostics_of(service_uri).is_null());
  struct Case {
    const char* what;
    std::string method;
    json params;
    std::function<void(const json& result)> expect;
  };
  // Checks for exactly one action, and that it is a quick fix whose first edit for uri has the
  // given range and text.
  auto quick_fix = [](const json& result, const std::string& title, const json& edit_range, const std::string& text,
                      const std::string& uri) {
    ASSERT_EQ(result.size(), 1u) << result;
    EXPECT_EQ(result[0]["title"], title);
    EXPECT_EQ(result[0]["kind"], "quickfix");
    const json& e = result[0]["edit"]["changes"][uri][0];
    EXPECT_EQ(e["range"], edit_range);
    EXPECT_EQ(e["newText"], text);
  };
  const std::vector<Case> cases = {
      {"a misspelt keyword", "textDocument/codeAction",
       {{"textDocument", {{"uri", line_uri}}}, {"range", range(3, 0, 3, 0)}, {"context", {{"diagnostics", json::array()}}}},
       [&](const json& r) { quick_fix(r, "Write 'pendenza'", range(3, 0, 3, 8), "pendenza", line_uri); }},
      {"a reversed tunnel", "textDocument/codeAction",
       {{"textDocument", {{"uri", line_uri}}}, {"range", range(5, 0, 5, 3)}, {"context", {{"diagnostics", json::array()}}}},
       [&](const json& r) {
         // On "montagna, 2500, 2000, 11" the two values take characters 10 to 20; the fix writes
         // them in the other order.
         quick_fix(r, "Write the tunnel from 2000 m to 2500 m", range(5, 10, 5, 20), "2000, 2500", line_uri);
       }},
      {"a decimal comma", "textDocument/codeAction",
       {{"textDocument", {{"uri", service_uri}}}, {"range", range(3, 0, 3, 0)}, {"context", {{"diagnostics", json::array()}}}},
       [&](const json& r) { quick_fix(r, "Write 12,5 as the whole number 13", range(3, 15, 3, 19), "13", service_uri); }},
      {"no fix on a clean row", "textDocument/codeAction",
       {{"textDocument", {{"uri", service_uri}}}, {"range", range(1, 0, 1, 0)}, {"context", {{"diagnostics", json::array()}}}},
       [](const json& r) { EXPECT_EQ(r, json::array()); }},
      {"the outline", "textDocument/documentSymbol", {{"textDocument", {{"uri", service_uri}}}},
       [](const json& r) {
         // Row 7 holds [fine], and it is a symbol of its own.
         ASSERT_EQ(r.size(), 2u) << r;  // [generale] and [fine]
         EXPECT_EQ(r[0]["name"], "[generale]");
         std::vector<std::string> names;
         for (const json& s : r[0]["children"]) names.push_back(s["name"]);
         // A station is named by its name, and the signal by "segnale" and the kilometre post of
         // its position 2000.
         EXPECT_EQ(names, (std::vector<std::string>{"PRIMA", "SECONDA", "segnale 2+000"}));
         // The section's range ends at the end of the signal row, before [fine]. "segnale, 2000,
         // 2,2,3,0,0,2,2,1,0,0" is 34 characters long.
         EXPECT_EQ(r[0]["range"], range(0, 0, 6, 34));
       }},
      {"formatting", "textDocument/formatting",
       {{"textDocument", {{"uri", line_uri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}},
       [&](const json& r) {
         ASSERT_EQ(r.size(), 1u) << r;
         EXPECT_EQ(r[0]["range"], range(0, 0, 7, 0));
         EXPECT_EQ(r[0]["newText"], lsp::lay_out(kLineText));
       }},
      {"hover on a keyword", "textDocument/hover",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 1}, {"character", 3}}}},
       [](const json& r) {
         const std::string md = r["contents"]["value"];
         EXPECT_NE(md.find("**velocita**"), std::string::npos) << md;
         EXPECT_NE(md.find("values: x (m), v (km/h)"), std::string::npos) << md;
         // Character 3 lies inside "velocita", and the range covers the whole keyword, characters
         // 0 to 8.
         EXPECT_EQ(r["range"], range(1, 0, 1, 8));
       }},
      {"hover on a value: its range, stored form and stored value", "textDocument/hover",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 2}, {"character", 16}}}},
       [](const json& r) {
         const std::string md = r["contents"]["value"];
         EXPECT_NE(md.find("**a**"), std::string::npos) << md;
         EXPECT_NE(md.find("written: 100; kept in 8 bits as 100"), std::string::npos) << md;
         // On "aderenza, 0, 100" the value 100 takes characters 13 to 16. The position 16, just
         // after its last digit, still finds it.
         EXPECT_EQ(r["range"], range(2, 13, 2, 16));
       }},
      {"hover on a station's position", "textDocument/hover",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 4}, {"character", 11}}}},
       [](const json& r) {
         const std::string md = r["contents"]["value"];
         // The station stands at 1000 m. With cells of 50 m, 1000 / 50 = 20, and the cell covers
         // metres 1000 to 1049. The stop area of 400 m is centred on 1000, from 800 to 1200.
         for (const char* part : {"kilometre post 1+000, cell 20 (metres 1000 to 1049)",
                                  "speed limit 10 km/h, gradient 3, adhesion 100",
                                  "PRIMA, time 06:31:00, stop area 800 m to 1200 m"}) {
           EXPECT_NE(md.find(part), std::string::npos) << part << " in " << md;
         }
       }},
      {"hover on a line without a keyword", "textDocument/hover",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 0}, {"character", 2}}}},
       [](const json& r) { EXPECT_TRUE(r.is_null()) << r; }},
      {"completion at a row's start", "textDocument/completion",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 1}, {"character", 0}}}},
       [](const json& r) {
         // Keyed by label, so each expected item can be looked up regardless of the order of the
         // answer.
         std::map<std::string, json> by_label;
         for (const json& item : r) by_label[item["label"]] = item;
         ASSERT_TRUE(by_label.count("velocita")) << r;
         EXPECT_EQ(by_label["velocita"]["insertText"], "velocita, ${1:x}, ${2:v}");
         // Format 2 marks insertText as a snippet, whose ${1:x} and ${2:v} are placeholders for
         // the values.
         EXPECT_EQ(by_label["velocita"]["insertTextFormat"], 2);
         EXPECT_TRUE(by_label.count("[stazioni]")) << r;
         // Only the keywords of the service description are offered in a service description.
         EXPECT_FALSE(by_label.count("pendenza")) << "a keyword of the line description";
       }},
      {"completion in the line description's general section", "textDocument/completion",
       {{"textDocument", {{"uri", line_uri}}}, {"position", {{"line", 1}, {"character", 2}}}},
       [](const json& r) {
         std::set<std::string> labels;
         for (const json& item : r) labels.insert(item["label"].get<std::string>());
         EXPECT_TRUE(labels.count("lunghezza percorso")) << r;
         EXPECT_FALSE(labels.count("pendenza"));
       }},
      {"completion where a station's name goes", "textDocument/completion",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 4}, {"character", 53}}}},
       [](const json& r) {
         // Character 53 lies inside this row's own name, PRIMA. SECONDA alone is offered.
         ASSERT_EQ(r.size(), 1u) << r;
         EXPECT_EQ(r[0]["label"], "SECONDA");
       }},
      {"definition: a row that placed its own cell leads nowhere", "textDocument/definition",
       {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 6}, {"character", 2}}}},
       [&](const json& r) { EXPECT_TRUE(r.is_null()) << r; }},
  };
  // Ids start at 11, away from initialize's 1, and each case takes a new one.
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lsp.request(++id, c.method, c.params);
    const json r = lsp.response(id);
    // Every case, even one with nothing to answer, gets a result and not an error.
    ASSERT_TRUE(r.contains("result")) << r;
    c.expect(r["result"]);
  }
}

TEST_F(LspServer, IncrementalChangesUpdateBothFilesDiagnostics) {
  open(line_uri, kLineText);
  ASSERT_EQ(codes(lsp.diagnostics_of(line_uri)).size(), 2u);
  // Fix the keyword (one character) and reverse the tunnel's values.
  lsp.notify("textDocument/didChange",
             {{"textDocument", {{"uri", line_uri}, {"version", 2}}},
              {"contentChanges", {{{"range", range(3, 4, 3, 5)}, {"text", "e"}},
                                  {{"range", range(5, 10, 5, 20)}, {"text", "2000, 2500"}}}}});
  // Waiting for version 2 passes over any diagnostics still due for version 1.
  const json fixed = lsp.diagnostics_of(line_uri, 2);
  ASSERT_FALSE(fixed.is_null());
  EXPECT_EQ(codes(fixed), std::vector<std::string>{});
  EXPECT_EQ(fixed["params"]["version"], 2);
  // A text board on the signal's cell: the service's diagnostics follow,
  // with the board's row as the related place and the definition.
  lsp.seen.clear();
  // The board is put in front of [fine], so it becomes row 6 of the line description. It stands at
  // 2000 m, the position of the service's signal row, which is also row 6.
  lsp.notify("textDocument/didChange",
             {{"textDocument", {{"uri", line_uri}, {"version", 3}}},
              {"contentChanges", {{{"range", range(6, 0, 6, 0)}, {"text", "cartello_indicatore, 2000, (A)\r\n"}}}}});
  ASSERT_FALSE(lsp.diagnostics_of(line_uri, 3).is_null());
  const json service = lsp.diagnostics_of(service_uri);
  ASSERT_FALSE(service.is_null());
  ASSERT_EQ(codes(service), (std::vector<std::string>{"leftover-values", "E16"})) << service;
  const json& taken = service["params"]["diagnostics"][1];
  EXPECT_EQ(taken["range"]["start"], json({{"line", 6}, {"character", 0}}));
  ASSERT_EQ(taken["relatedInformation"].size(), 1u);
  EXPECT_EQ(taken["relatedInformation"][0]["location"]["uri"], line_uri);
  EXPECT_EQ(taken["relatedInformation"][0]["location"]["range"]["start"], json({{"line", 6}, {"character", 0}}));
  // Character 12 lies on the signal row's position 2000. The row now leads to the board's row,
  // where earlier it led nowhere.
  lsp.request(20, "textDocument/definition",
              {{"textDocument", {{"uri", service_uri}}}, {"position", {{"line", 6}, {"character", 12}}}});
  const json definition = lsp.response(20);
  ASSERT_TRUE(definition.contains("result")) << definition;
  EXPECT_EQ(definition["result"]["uri"], line_uri);
  EXPECT_EQ(definition["result"]["range"]["start"], json({{"line", 6}, {"character", 0}}));
  // A character that Windows-1252 lacks, after one that takes two UTF-16
  // units: the diagnostic stands on it.
  lsp.notify("textDocument/didChange",
             {{"textDocument", {{"uri", line_uri}, {"version", 4}}},
              {"contentChanges", {{{"text", "[generale]\r\nlunghezza percorso, 6000\r\n[curve]\r\npendenza, 0, 0 😀→\r\n[fine]\r\n"}}}}});
  // The change has no range, so it replaces the whole text. Row 3 is "pendenza, 0, 0 😀→": the
  // emoji takes UTF-16 units 15 and 16, so the arrow stands at 17, not at 16 and not at its byte
  // offset 19.
  const json odd = lsp.diagnostics_of(line_uri, 4);
  ASSERT_FALSE(odd.is_null());
  ASSERT_GE(odd["params"]["diagnostics"].size(), 2u) << odd;
  EXPECT_EQ(odd["params"]["diagnostics"][0]["code"], "utf8-text");
  EXPECT_EQ(odd["params"]["diagnostics"][0]["range"]["start"], json({{"line", 3}, {"character", 15}}));
  EXPECT_EQ(odd["params"]["diagnostics"][1]["range"]["start"], json({{"line", 3}, {"character", 17}}));
}

TEST_F(LspServer, AnswersMalformedMessagesWithErrorsAndGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  // The codes are JSON-RPC's: -32700 parse error, -32600 invalid request, -32601 method not found,
  // -32602 invalid params. A frame without Content-Length is answered as a parse error.
  const std::vector<Case> cases = {
      {"not JSON", lsp::frame("{\"id\": 1, "), -32700},
      {"not an object", lsp::frame("[1, 2]"), -32600},
      {"no method", lsp::frame("{\"jsonrpc\":\"2.0\",\"id\":5}"), -32600},
      {"unknown method", lsp::frame("{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"x/y\"}"), -32601},
      {"bad params", lsp::frame("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"textDocument/definition\",\"params\":{}}"), -32602},
      {"no Content-Length", "Content-Type: a\r\n\r\n", -32700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lsp.send_raw(c.bytes);
    // Each answer is found by its error member, since a malformed message may have no id to wait
    // for.
    const json r = lsp.until([](const json& m) { return m.contains("error"); });
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["error"]["code"], c.code) << r;
  }
  // A change before an open, positions beyond the text: no answer is due,
  // and the server still answers what follows.
  lsp.notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///nowhere/x_linea.txt"}, {"version", 2}}},
                                        {"contentChanges", {{{"text", "x"}}}}});
  // The change before any open and the change far past the text's end need no answer. The shutdown
  // response below shows that the server read past them.
  open(line_uri, kLineText);
  lsp.notify("textDocument/didChange",
             {{"textDocument", {{"uri", line_uri}, {"version", 2}}},
              {"contentChanges", {{{"range", range(900, 900, 1000, 1)}, {"text", "\r\n[x]"}}}}});
  // An exit after shutdown ends the process with status 0.
  lsp.request(40, "shutdown", nullptr);
  const json r = lsp.response(40);
  ASSERT_TRUE(r.contains("result")) << r;
  EXPECT_TRUE(r["result"].is_null());
  lsp.notify("exit", nullptr);
  EXPECT_EQ(lsp.wait_exit(), 0);
}

TEST_F(LspServer, EndsWhenItsInputCloses) {
  open(line_uri, kLineText);
  lsp.close_input();
  // The end of input without a shutdown gives status 1.
  EXPECT_EQ(lsp.wait_exit(), 1);  // no shutdown came
}

}  // namespace
}  // namespace scenario::testing
