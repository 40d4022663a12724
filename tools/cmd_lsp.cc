// scenario-tool lsp: the language server on standard input and output.
#include <iostream>

#include "commands.h"
#include "diagnostic_output.h"
#include "lsp/server.h"
#include "lsp/channel.h"
#include "platform/file_system.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

constexpr const char* kHelp =
    "usage: scenario-tool lsp [--allow CODE]... [--Werror]\n"
    "\n"
    "A language server (Language Server Protocol 3.17) for the two sources of\n"
    "a scenario, on standard input and output, for an editor to start. A file\n"
    "named LINE_linea.txt or LINE_TRAIN-.txt is checked with the other file\n"
    "of its pair, found by name in its folder, as scenario-tool check does;\n"
    "the texts the editor holds are read in place of the files. It offers\n"
    "diagnostics while the author types, quick fixes, an outline, go to\n"
    "definition and the layout of scenario-tool fmt. It ends at the exit\n"
    "message or when its input closes.\n"
    "\n"
    "options:\n"
    "  --allow CODE      do not report the warning CODE (may be repeated)\n"
    "  --Werror          count every warning as an error\n"
    "  --stdio           accepted and ignored (standard input and output are\n"
    "                    always used)\n"
    "  --help            this text\n";

}  // namespace

// Starts the language server on standard input and output and returns its status.
int cmd_lsp(const args_t& args) {
  command_options options;
  // --allow may be repeated; --stdio is taken as a flag, and nothing below reads it.
  if (auto status = read_command({"lsp", kHelp, {"--allow"}, {"--Werror", "--stdio"}, {}}, args, &options)) {
    return *status;
  }
  lsp::ServerOptions server;
  // The warning policy is built from --allow and --Werror; a bad code is a usage error.
  if (auto error = read_warning_policy(options, &server.policy)) {
    std::cerr << "scenario-tool lsp: " << *error << "\n";
    return kUsage;
  }
  PosixFileSystem fs;
  // The server holds a pointer to fs, which lives on this frame until run_server returns.
  server.files = &fs;
  server.list = lsp::disk_lister();
  // Called before run_server, so the streams are set up before the first message is read.
  lsp::use_standard_streams_as_bytes();
  return lsp::run_server(lsp::kStandardInput, lsp::kStandardOutput, std::move(server));
}

}  // namespace scenario::tool
