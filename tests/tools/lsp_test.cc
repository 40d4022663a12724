// scenario-tool lsp, fmt and check --fix: the layout that never changes the
// compiled bytes, the texts and messages of the language server, the server
// in the process, and the quick fixes applied to the files. The server as a
// process on a pipe is tested in lsp_process_test.cc.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/layout.h"
#include "lsp/message_reader.h"
#include "lsp/server.h"
#include "lsp/text.h"
#include "model/file_names.h"
#include "platform/file_system.h"
#include "run/compile.h"
#include "run/run.h"
#include "support/scenario_generator.h"
#include "support/test_support.h"
#include "tools/lsp_fixture.h"

namespace scenario::testing {
namespace {

using namespace lsp_scenario;
using nlohmann::json;

// ---------------------------------------------------------------- layout

// The three binary files compiled from two sources, by name.
std::map<std::string, std::string> compiled(const std::string& line_text, const std::string& service_text) {
  // Compiles in memory: the two texts are stored under the embedded line's and train's names in
  // folder "in", and only the files written under "out/" are returned. The names are always the
  // same, so two results can be compared as maps, path by path and byte by byte.
  MemoryFileSystem fs;
  stato_compilazione s;
  s.nome_linea = nome_linea_incorporata;
  s.nome_treno = nome_treno_incorporato;
  fs.files[join_path("in", nomi::linea_txt(s.nome_linea))] = line_text;
  fs.files[join_path("in", nomi::treno_txt(s.nome_linea, s.nome_treno))] = service_text;
  CompileOptions options;
  options.source_folder = "in";
  options.output_folder = "out";
  (void)memorizza_percorso(s, con_matrice_linea, fs, options);
  std::map<std::string, std::string> out;
  for (const auto& [path, bytes] : fs.files) {
    if (path.rfind("out/", 0) == 0) out[path] = bytes;
  }
  return out;
}

struct Sources {
  std::string name;
  std::string line;
  std::string service;
};

// The embedded scenario comes first, and FindsAnExportedScenarioLaidOut takes it with front().
// Next come twelve generated ones, for seeds 1 to 12, and last a hand-written pair.
std::vector<Sources> scenarios_to_lay_out() {
  std::vector<Sources> all;
  MemoryFileSystem fs;
  const auto& writers = testi_incorporati();
  (void)writers[0].scrivi(fs, "e", nome_linea_incorporata, nome_treno_incorporato);
  (void)writers[1].scrivi(fs, "e", nome_linea_incorporata, nome_treno_incorporato);
  // The two writers write into folder "e", and the two texts are read back from there by their
  // file names.
  all.push_back({"embedded", fs.files[join_path("e", nomi::linea_txt(nome_linea_incorporata))],
                 fs.files[join_path("e", nomi::treno_txt(nome_linea_incorporata, nome_treno_incorporato))]});
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const RandomScenario g = generate_scenario(seed);
    all.push_back({"generated " + std::to_string(seed), g.linea, g.treno});
  }
  // Blanks, tabs and line ends as authors leave them.
  all.push_back({"hand-written",
                 "[generale]\nlunghezza percorso,3000\n\t progressiva chilometrica uno ,0,0,0 \n[curve]\n"
                 "curvad4 ,\t700 ,  150\npendenza,0,0\n  cartello_indicatore, 1200,  \"(A, B)\"  \n[fine]",
                 "junk before, 1 , 2\n[generale]\nvelocita,0,30\r\nvelocita,  800,  90  \n"
                 "orologio, 6   30 30 \nsegnale, 1500, 2,2,3,\n 0,0,2,2,1,0,0\r\n"
                 "stazione, 1000, 4, 400,0,0,0,0,0,0,5,1,1,60,6,31,0,   PRIMA   \n[fine]\n"});
  return all;
}

TEST(Layout, IsIdempotentAndNeverChangesTheCompiledBytes) {
  for (const Sources& s : scenarios_to_lay_out()) {
    SCOPED_TRACE(s.name);
    const std::string line = lsp::lay_out(s.line);
    const std::string service = lsp::lay_out(s.service);
    // Laying out an already laid out text must change nothing.
    EXPECT_EQ(lsp::lay_out(line), line);
    EXPECT_EQ(lsp::lay_out(service), service);
    const auto before = compiled(s.line, s.service);
    ASSERT_FALSE(before.empty());
    // The laid out texts must compile to the same files with the same bytes as the texts as
    // written.
    EXPECT_EQ(compiled(line, service), before);
    // Every line ends in CR LF but a last one left without an end.
    for (const std::string* t : {&line, &service}) {
      for (std::size_t i = 0; i < t->size(); ++i) {
        if ((*t)[i] == '\n') {
          // i > 0 makes an LF at the very start fail instead of reading before the text.
          ASSERT_TRUE(i > 0 && (*t)[i - 1] == '\r') << "at byte " << i;
        }
      }
    }
  }
}

TEST(Layout, LaysOutRowsAsTheExportedScenario) {
  struct Case {
    std::string written;
    std::string laid_out;
  };
  const std::vector<Case> cases = {
      {"stazione,1000,4,400,0,0,0,0,0,0,5,1,1,60,6,31,0,PRIMA",
       "stazione,    1000,  4,  400,  0, 0, 0,  0,0,0,  5,1,1,   60,   6,31, 0, PRIMA"},
      {"curvad4 ,\t700 ,  150", "curvad4,  700,  150"},
      {"indicatori_vmax, 800,100,110,115,0,,,,0", "indicatori_vmax,  800,  100,  110,  115,  0,  ,  ,  ,  0"},
      {"  segnale,2700,2,3,0,0,0,2,2,0,0,0   ", "segnale,    2700,   2, 3, 0,  0, 0,    2,  2,0,0, 0"},
      {"abbattimento,1000,   60", "abbattimento, 1000, 60"},
      {"[stazioni]   ", "[stazioni]   "},
  };
  for (const Case& c : cases) {
    // Each row is put after a [generale] line, since rows before it are not laid out. Empty values
    // (",,,") are kept, and so are the blanks after a section header.
    EXPECT_EQ(lsp::lay_out("[generale]\r\n" + c.written + "\r\n"), "[generale]\r\n" + c.laid_out + "\r\n");
  }
  // Before the "[generale]" line nothing is read, and nothing is changed.
  EXPECT_EQ(lsp::lay_out("a ,b\n[generale]\n"), "a ,b\r\n[generale]\r\n");
}

// ---------------------------------------------------------------- text

TEST(DocumentText, EditsAtUtf16PositionsAndReadsAsWindows1252) {
  struct Case {
    std::string text;
    lsp::Range range;
    std::string replacement;
    std::string after;
  };
  // "È" is 2 bytes of UTF-8 and one UTF-16 unit; "😀" 4 bytes and two units.
  const std::vector<Case> cases = {
      {"ab\r\ncd", {{1, 1}, {1, 2}}, "X", "ab\r\ncX"},
      {"È1\n😀2\n", {{1, 2}, {1, 3}}, "3", "È1\n😀3\n"},
      {"È1\n😀2\n", {{0, 1}, {0, 2}}, "", "È\n😀2\n"},
      {"abc", {{0, 99}, {0, 99}}, "!", "abc!"},        // past the line's end: its end
      {"abc\n", {{7, 0}, {9, 0}}, "z", "abc\nz"},      // past the last line: the end
      {"abc", {{0, 2}, {0, 1}}, "", "ac"},             // reversed range
      {"a\rb\nc", {{2, 0}, {2, 1}}, "d", "a\rb\nd"},    // a lone CR ends a line
  };
  for (const Case& c : cases) {
    lsp::Document d(c.text);
    d.replace(c.range, c.replacement);
    EXPECT_EQ(d.text(), c.after) << c.text;
  }
  const lsp::Windows1252Text t = lsp::to_windows_1252("È€\n a😀b\xff");
  EXPECT_EQ(t.bytes, "\xC8\x80\n a?b?");
  ASSERT_EQ(t.missing.size(), 2u);
  EXPECT_EQ(t.missing[0].line, 2);
  EXPECT_EQ(t.missing[0].column, 3);
  EXPECT_EQ(t.missing[1].column, 5);
}

TEST(MessageFraming, TakesWholeMessagesAndDropsBadHeaders) {
  lsp::MessageReader r;
  std::string out;
  const std::string one = lsp::frame("{\"a\":1}");
  // Byte by byte, a message comes out only when whole.
  for (std::size_t i = 0; i + 1 < one.size(); ++i) {
    r.feed(one.substr(i, 1));
    EXPECT_EQ(r.next(out), lsp::MessageReader::Kind::kNone);
  }
  r.feed(one.substr(one.size() - 1));
  ASSERT_EQ(r.next(out), lsp::MessageReader::Kind::kMessage);
  EXPECT_EQ(out, "{\"a\":1}");
  struct Case {
    std::string header;
    std::string why;
  };
  for (const Case& c : std::vector<Case>{{"Content-Type: x\r\n\r\n", "no Content-Length"},
                                         {"Content-Length: 1x\r\n\r\n", "not a number"},
                                         {"Content-Length: 99999999999\r\n\r\n", "beyond"},
                                         {"garbage\r\n\r\n", "without ':'"}}) {
    // The fault's text names the reason, and the frame after the bad header still comes out whole.
    r.feed(c.header + lsp::frame("{}"));
    ASSERT_EQ(r.next(out), lsp::MessageReader::Kind::kFault) << c.header;
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
    // The next message is read as usual.
    ASSERT_EQ(r.next(out), lsp::MessageReader::Kind::kMessage);
    EXPECT_EQ(out, "{}");
  }
  // A header longer than kMaxHeader is a fault, and the reader keeps fewer than 4 bytes of it.
  r.feed(std::string(lsp::kMaxHeader + 10, 'x'));
  EXPECT_EQ(r.next(out), lsp::MessageReader::Kind::kFault);
  EXPECT_LT(r.buffered(), 4u);
}

// ---------------------------------------------------------------- file URIs

// The URIs editors send and the paths they name, on this system: on Windows
// a drive letter (its colon often written %3A) or a share's host.
TEST(FileUris, NameThePathsOfThisSystem) {
  struct Case {
    std::string uri;
    std::string path;
  };
  // Percent escapes are decoded (%20 a blank, %3A a colon, %C3%A8 two bytes of UTF-8). A host
  // gives a path starting with "//", and a URI that is not a file URI comes back as it is.
  const std::vector<Case> read = {
#ifdef _WIN32
      {"file:///c%3A/Users/a/Val%20Prova_linea.txt", "c:/Users/a/Val Prova_linea.txt"},
      {"file:///D:/s/R%207-.txt", "D:/s/R 7-.txt"},
      {"file://server/share/x_linea.txt", "//server/share/x_linea.txt"},
#else
      {"file:///home/a/Val%20Prova_linea.txt", "/home/a/Val Prova_linea.txt"},
      {"file:///s/R%207-%C3%A8.txt", "/s/R 7-\xC3\xA8.txt"},
#endif
      {"untitled:Untitled-1", "untitled:Untitled-1"},
  };
  for (const Case& c : read) EXPECT_EQ(lsp::path_of_uri(c.uri), c.path) << c.uri;

  // A path is written with forward slashes, its colon as %3A and its blanks as %20. A drive letter
  // keeps its case.
  const std::vector<Case> written = {
#ifdef _WIN32
      {"file:///C%3A/Users/a/R%207-.txt", "C:\\Users\\a\\R 7-.txt"},
      {"file:///c%3A/Users/a/Val_linea.txt", "c:/Users/a/Val_linea.txt"},
      {"file://server/share/x_linea.txt", "//server/share/x_linea.txt"},
#else
      {"file:///home/a/R%207-.txt", "/home/a/R 7-.txt"},
#endif
  };
  for (const Case& c : written) {
    EXPECT_EQ(lsp::uri_of_path(c.path), c.uri) << c.path;
    std::string forward = c.path;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // Reading the URI back gives the same path, with backslashes turned into slashes.
    EXPECT_EQ(lsp::path_of_uri(c.uri), forward) << "there and back: " << c.uri;
  }
}

// ---------------------------------------------------------------- code actions, in the process

// The server in the process, on a scenario in a folder: each answer is
// there when handle() returns, and checks run only when asked.
class ServerInProcess {
 public:
  // server_ is given the address of fs_, and fs_ is declared before server_, so it is built first
  // and outlives the server. The constructor writes the two files and sends initialize.
  ServerInProcess(const std::string& line_text, const std::string& service_text)
      : server_({&fs_, lsp::disk_lister(), {}}) {
    write_file(dir_.file(kLineFile), line_text);
    write_file(dir_.file(kServiceFile), service_text);
    line_uri = lsp::uri_of_path(dir_.file(kLineFile));
    service_uri = lsp::uri_of_path(dir_.file(kServiceFile));
    call("initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
  }
  // Returns the result of the answer with this call's id. An error answer, or no answer, gives
  // null. Anything else in the output, such as diagnostics, is dropped.
  json call(const std::string& method, const json& params) {
    std::vector<std::string> out;
    server_.handle(json{{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}}.dump(), out);
    for (const std::string& m : out) {
      const json r = json::parse(m);
      if (r.contains("id") && r["id"] == id_) return r.value("result", json());
    }
    return nullptr;
  }
  // Notifications need no answer, so whatever the server writes is dropped.
  void notify(const std::string& method, const json& params) {
    std::vector<std::string> out;
    server_.handle(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump(), out);
  }
  void open(const std::string& uri, const std::string& text) {
    notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}});
  }
  // Versions start at 1 with open, so the first change is version 2. Each change replaces only the
  // given range.
  void change(const std::string& uri, const json& range, const std::string& text) {
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", ++version_}}},
            {"contentChanges", {{{"range", range}, {"text", text}}}}});
  }
  // Runs the checks that are pending and drops what they publish. Code actions see the problems of
  // the last such run.
  void check() {
    std::vector<std::string> out;
    server_.publish_pending(out);
  }
  bool check_due() const { return server_.has_pending(); }
  // The context carries no diagnostics, so the fixes found come from the server's own check.
  json actions(const std::string& uri, int line) {
    return call("textDocument/codeAction", {{"textDocument", {{"uri", uri}}},
                                            {"range", range(line, 0, line, 0)},
                                            {"context", {{"diagnostics", json::array()}}}});
  }
  static json range(int l0, int c0, int l1, int c1) {
    return {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}};
  }
  std::string line_uri, service_uri;

 private:
  TempDir dir_;
  PosixFileSystem fs_;
  lsp::Server server_;
  int id_ = 0;
  int version_ = 1;
};

// The one fix of a code-action answer: title, range and new text.
std::string one_fix(const json& actions, const std::string& uri) {
  if (actions.size() != 1) return "not one fix: " + actions.dump();
  const json& e = actions[0]["edit"]["changes"][uri][0];
  return actions[0]["title"].get<std::string>() + " | " + e["range"].dump() + " | " + e["newText"].get<std::string>();
}

TEST(LspCodeActions, OfferTheFixOfEachProblem) {
  using R = ServerInProcess;
  struct Case {
    const char* what;
    bool in_line;        // the line description, or the service description
    std::string text;    // the file, whose other file is the small scenario's
    int line;            // where the fix is asked for
    std::string title;
    json range;
    std::string new_text;
  };
  const std::string lists = "[generale]\r\nlunghezza percorso, 6000\r\n[curve]\r\n";
  const std::string service = "[generale]\r\naderenza, 0, 100\r\n";
  const std::vector<Case> cases = {
      {"a misspelt [generale]: no place is given, the header is found", true,
       "[genrale]\r\nlunghezza percorso, 6000\r\n[curve]\r\n[fine]\r\n", 0, "Write '[generale]'",
       R::range(0, 0, 0, 9), "[generale]"},
      {"the service description's, in capitals and a letter short", false, " [GENERAL]\r\nvelocita, 0, 30\r\n[fine]\r\n", 0,
       "Write '[generale]'", R::range(0, 1, 0, 10), "[generale]"},
      {"a reversed curve", true, lists + "curvas3,  1200,   -300\r\n[fine]\r\n", 3,
       "Write the curve from 900 m, 300 m long", R::range(3, 10, 3, 22), "900,   300"},
      {"a value beyond its field, from the field's range", false, service + "sabbia,   -70000\r\n[fine]\r\n", 2,
       "Write -32768, the nearest value that fits", R::range(2, 10, 2, 16), "-32768"},
      {"a misspelt keyword, from the compile's did-you-mean", false, service + "velocta, 0, 30\r\n[fine]\r\n", 2,
       "Write 'velocita'", R::range(2, 0, 2, 7), "velocita"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's text goes into the file named by in_line, and the other file holds the small
    // scenario.
    ServerInProcess s(c.in_line ? c.text : kLineText, c.in_line ? kServiceText : c.text);
    const std::string& uri = c.in_line ? s.line_uri : s.service_uri;
    s.open(uri, c.text);
    // The check has to run before any fix is asked for.
    s.check();
    EXPECT_EQ(one_fix(s.actions(uri, c.line), uri),
              c.title + " | " + c.range.dump() + " | " + c.new_text);
  }
}

// The fixes come from the text as it is now, with no check run for them: a
// problem's row is followed through the rows added above it, and a row
// edited since the check has no fix until the next check.
TEST(LspCodeActions, FollowTheTextAsItIsNow) {
  using R = ServerInProcess;
  ServerInProcess s(kLineText, kServiceText);
  s.open(s.line_uri, kLineText);
  s.check();
  EXPECT_EQ(one_fix(s.actions(s.line_uri, 3), s.line_uri),
            "Write 'pendenza' | " + R::range(3, 0, 3, 8).dump() + " | pendenza");

  // A row added in front of row 3 moves the misspelt keyword to row 4 and the tunnel to row 6.
  s.change(s.line_uri, R::range(3, 0, 3, 0), "montagna, 100, 200, 11\r\n");
  EXPECT_EQ(s.actions(s.line_uri, 3), json::array()) << "the new row has no problem";
  EXPECT_EQ(one_fix(s.actions(s.line_uri, 4), s.line_uri),
            "Write 'pendenza' | " + R::range(4, 0, 4, 8).dump() + " | pendenza");
  EXPECT_EQ(one_fix(s.actions(s.line_uri, 6), s.line_uri),
            "Write the tunnel from 2000 m to 2500 m | " + R::range(6, 10, 6, 20).dump() + " | 2000, 2500");
  // After the change a check is due, and the code actions above did not run it.
  EXPECT_TRUE(s.check_due()) << "a code action ran the check";

  // "pendanzza" is nine characters, so after the next check the fix covers 0 to 9.
  s.change(s.line_uri, R::range(4, 0, 4, 8), "pendanzza");
  EXPECT_EQ(s.actions(s.line_uri, 4), json::array()) << "a fix for the row as it was";
  s.check();
  EXPECT_EQ(one_fix(s.actions(s.line_uri, 4), s.line_uri),
            "Write 'pendenza' | " + R::range(4, 0, 4, 9).dump() + " | pendenza");
}

// ---------------------------------------------------------------- check --fix and fmt

TEST(CheckFix, AppliesEveryQuickFixAndASecondRunChangesNothing) {
  struct Case {
    const char* what;
    std::string line_row;     // a row of the line description's lists
    std::string service_row;  // a row of the service description
    std::string line_fixed;
    std::string service_fixed;
    // The first lines of the two files, as written and as fixed.
    std::string line_header = "[generale]", service_header = "[generale]";
    std::string line_header_fixed = "[generale]", service_header_fixed = "[generale]";
  };
  // Builds a station row with the given position, length and name; the other values are those of
  // the small scenario.
  auto st = [&](const std::string& at, const std::string& length, const std::string& name = "PRIMA") {
    return "stazione, " + at + ", 4, " + length + ",0,0,0,0,0,0,5,1,1,60,6,31,0, " + name;
  };
  // The numbers: the curve at 950 going back 150 m becomes 800, 150. The station at 1020 becomes
  // 1000, and the length 450 becomes 500. The value 300 becomes 255. The value past 32 bits
  // becomes 32767. A curve going back before 0, a tunnel of no length and a header nearer to
  // another one stay as written.
  const std::vector<Case> cases = {
      {"misspelt keyword", "curvda4, 800, 150", "velocita, 0, 30", "curvad4, 800, 150", "velocita, 0, 30"},
      {"keyword case", "pendenza, 0, 0", "VELocita, 0, 30", "pendenza, 0, 0", "VELocita, 0, 30"},
      {"reversed tunnel", "montagna, 2500, 2000, 11", "velocita, 0, 30", "montagna, 2000, 2500, 11",
       "velocita, 0, 30"},
      {"decimal comma", "pendenza, 0, 0", "velocita, 0, 30,4", "pendenza, 0, 0", "velocita, 0, 30"},
      {"unquoted comma", "pendenza, 0, 0", st("1000", "400", "PRIMA, BIVIO"), "pendenza, 0, 0",
       st("1000", "400", "\"PRIMA, BIVIO\"")},
      {"station off its grid", "pendenza, 0, 0", st("1020", "400"), "pendenza, 0, 0", st("1000", "400")},
      {"station length off its grid", "pendenza, 0, 0", st("1000", "450"), "pendenza, 0, 0", st("1000", "500")},
      {"a value below its field", "pendenza, 0, 0", "sabbia, -70000", "pendenza, 0, 0", "sabbia, -32768"},
      {"a value above its field", "pendenza, 0, 0", "stazione, 1000, 300, 400,0,0,0,0,0,0,5,1,1,60,6,31,0, A",
       "pendenza, 0, 0", "stazione, 1000, 255, 400,0,0,0,0,0,0,5,1,1,60,6,31,0, A"},
      // Beyond 32 bits, then beyond the field: two rounds.
      {"a value beyond 32 bits", "pendenza, 0, 0", "sabbia, 99999999999999999999", "pendenza, 0, 0",
       "sabbia, 32767"},
      {"reversed curve", "curvad4, 950,  -150", "velocita, 0, 30", "curvad4, 800,  150", "velocita, 0, 30"},
      {"a curve running back past the start is left", "curvas3, 100, -150", "velocita, 0, 30",
       "curvas3, 100, -150", "velocita, 0, 30"},
      {"a tunnel that ends where it starts is left", "montagna, 2000, 2000, 11", "velocita, 0, 30",
       "montagna, 2000, 2000, 11", "velocita, 0, 30"},
      {"misspelt [generale] of the line description", "pendenza, 0, 0", "velocita, 0, 30", "pendenza, 0, 0",
       "velocita, 0, 30", "[genrale]"},
      {"misspelt [generale] of the service description", "pendenza, 0, 0", "velocita, 0, 30", "pendenza, 0, 0",
       "velocita, 0, 30", "[generale]", "  [Generale ", "[generale]", "  [generale] "},
      {"[generale] with a blank, where the compile says", "pendenza, 0, 0", "velocita, 0, 30", "pendenza, 0, 0",
       "velocita, 0, 30", "[generale]", "[generale ]", "[generale]", "[generale]"},
      {"a header nearer another one is that one", "pendenza, 0, 0", "velocita, 0, 30", "pendenza, 0, 0",
       "velocita, 0, 30", "[generale]", "[vel_limit]", "[generale]", "[vel_limit]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Five rows, with the case's row fourth. The service description has its row third, between
    // aderenza and a second velocita.
    auto line = [](const std::string& header, const std::string& row) {
      return crlf({header, "lunghezza percorso, 6000", "[curve]", row, "[fine]"});
    };
    auto service = [](const std::string& header, const std::string& row) {
      return crlf({header, "aderenza, 0, 100", row, "velocita, 3000, 60", "[fine]"});
    };
    write_file(dir.file(kLineFile), line(c.line_header, c.line_row));
    write_file(dir.file(kServiceFile), service(c.service_header, c.service_row));
    const std::vector<std::string> args{"check", "--dir", dir.path(), "--line", kLine, "--train", kTrain, "--fix"};
    const ProcessResult first = run_program("scenario-tool", args);
    EXPECT_EQ(read_file(dir.file(kLineFile)), line(c.line_header_fixed, c.line_fixed)) << first.err;
    EXPECT_EQ(read_file(dir.file(kServiceFile)), service(c.service_header_fixed, c.service_fixed)) << first.err;
    const ProcessResult second = run_program("scenario-tool", args);
    // The second run must find nothing to fix: it does not say that fixes were applied, and the
    // files stay as the first run left them.
    EXPECT_EQ(second.err.find("fixes applied"), std::string::npos) << second.err;
    EXPECT_EQ(read_file(dir.file(kLineFile)), line(c.line_header_fixed, c.line_fixed));
    EXPECT_EQ(read_file(dir.file(kServiceFile)), service(c.service_header_fixed, c.service_fixed));
  }
}

TEST(FmtTool, LaysOutBothFilesOnceAndChecks) {
  TempDir dir;
  write_file(dir.file(kLineFile), kLineText);
  write_file(dir.file(kServiceFile), kServiceText);
  const std::vector<std::string> args{"fmt", "--dir", dir.path(), "--line", kLine, "--train", kTrain};
  auto with_check = args;
  with_check.push_back("--check");
  const ProcessResult check = run_program("scenario-tool", with_check);
  // With --check, fmt prints the paths of the files that would change, one per line, exits with 1
  // and writes nothing.
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, dir.file(kLineFile) + "\n" + dir.file(kServiceFile) + "\n");
  EXPECT_EQ(read_file(dir.file(kServiceFile)), kServiceText);
  EXPECT_EQ(run_program("scenario-tool", args).status, 0);
  EXPECT_EQ(read_file(dir.file(kServiceFile)), lsp::lay_out(kServiceText));
  // Once laid out, both files pass the check.
  EXPECT_EQ(run_program("scenario-tool", with_check).status, 0);
}

// export and fmt agree: an exported scenario, under any names, is already
// laid out, and it compiles to what the program's own texts compile to.
TEST(FmtTool, FindsAnExportedScenarioLaidOut) {
  for (const auto& [line, train] : std::vector<std::pair<std::string, std::string>>{
           {nome_linea_incorporata, nome_treno_incorporato}, {"Nord", "T 1"}}) {
    SCOPED_TRACE(line);
    TempDir dir;
    // The export is done under the embedded names and under other ones.
    ASSERT_EQ(run_program("scenario-tool", {"export", "--out", dir.path(), "--line", line, "--train", train}).status, 0);
    const std::string exported_line = read_file(dir.file(nomi::linea_txt(line)));
    const std::string exported_service = read_file(dir.file(nomi::treno_txt(line, train)));
    const std::vector<std::string> args{"fmt", "--dir", dir.path(), "--line", line, "--train", train};
    auto with_check = args;
    with_check.push_back("--check");
    const ProcessResult check = run_program("scenario-tool", with_check);
    EXPECT_EQ(check.status, 0) << check.out;
    // An exported scenario is already laid out, so the check lists nothing.
    EXPECT_EQ(check.out, "");
    ASSERT_EQ(run_program("scenario-tool", args).status, 0);
    EXPECT_EQ(read_file(dir.file(nomi::linea_txt(line))), exported_line);
    EXPECT_EQ(read_file(dir.file(nomi::treno_txt(line, train))), exported_service);
    const Sources embedded = scenarios_to_lay_out().front();
    const auto bytes = compiled(embedded.line, embedded.service);
    ASSERT_FALSE(bytes.empty());
    // compiled() always stores its inputs under the embedded names, so the export under "Nord" and
    // "T 1" is compared with the same output paths.
    EXPECT_TRUE(compiled(exported_line, exported_service) == bytes) << "the compiled bytes changed";
  }
}

}  // namespace
}  // namespace scenario::testing
