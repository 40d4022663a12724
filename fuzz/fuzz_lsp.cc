// The language server's message reader and handlers over arbitrary bytes:
// the input is the byte stream an editor would send (framing, JSON, any
// method, positions beyond the text, a change before an open), fed in
// pieces of a size chosen by its first byte. Files not open in the editor
// come from memory. Any crash, sanitizer report or hang is a finding, as is
// an outgoing message that is not a JSON-RPC 2.0 object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/message_reader.h"
#include "lsp/server.h"
#include "platform/file_system.h"

namespace {

void check_outgoing(const std::vector<std::string>& out) {
  for (const std::string& text : out) {
    const nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
    if (m.is_discarded() || !m.is_object() || m.value("jsonrpc", "") != "2.0") {
      std::fprintf(stderr, "property broken: an outgoing message is not JSON-RPC: %s\n", text.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  scenario::MemoryFileSystem files;
  files.files["/s/L_linea.txt"] = "[generale]\r\nlunghezza percorso, 3000\r\n[fine]\r\n";
  files.files["/s/L_T-.txt"] = "[generale]\r\nvelocita, 0, 30\r\n[fine]\r\n";
  scenario::lsp::ServerOptions options;
  options.files = &files;
  options.list = [&files](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files.files) {
      if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/' && path.find('/', folder.size() + 1) == std::string::npos) {
        names.push_back(path.substr(folder.size() + 1));
      }
    }
    return names;
  };
  scenario::lsp::Server server(options);
  scenario::lsp::MessageReader reader;
  std::vector<std::string> out;
  for (std::size_t at = 0; at < stream.size() && !server.exit_requested(); at += piece) {
    reader.feed(stream.substr(at, piece));
    std::string body;
    for (scenario::lsp::MessageReader::Kind k; (k = reader.next(body)) != scenario::lsp::MessageReader::Kind::kNone;) {
      if (k == scenario::lsp::MessageReader::Kind::kMessage) server.handle(body, out);
      if (server.has_pending()) server.publish_pending(out);
      check_outgoing(out);
      out.clear();
    }
  }
  return 0;
}
