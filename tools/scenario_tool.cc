/*
 * Entry point of scenario-tool: it reads the program arguments, answers a help or version request
 * itself, and otherwise hands the arguments after the command name to that command's handler,
 * whose return value becomes the process status. A missing or unknown command prints the usage
 * text to standard error and ends with kUsage. An explicit help request prints the same text to
 * standard output and ends with 0.
 */
#include <iostream>
#include <string>

#include "commands.h"
#include "platform/file_system.h"
#include "run/run.h"

namespace {

constexpr const char* kUsageText =
    "usage: scenario-tool COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  compile   compile a line and a service description into the binary files\n"
    "  check     report every problem of a line and a service description\n"
    "  export    write the embedded scenario's text files, to start from\n"
    "  dump      decode a .sim, .dat or _linea.dat file\n"
    "  plot      draw the route of compiled binary files as SVG\n"
    "  view      show the route in the browser: an HTML page, or served live\n"
    "  documents write or check the crew documents of a scenario's sources\n"
    "  new       write a small scenario to start from, with its documents\n"
    "  decompile write the sources that compile to given binary files\n"
    "  diff      list what differs between two scenarios, by kilometre post\n"
    "  explain   what a fault or warning code means and how to fix it\n"
    "  lsp       a language server for editors, on standard input and output\n"
    "  fmt       lay out a line and a service description as export does\n"
    "\n"
    "scenario-tool COMMAND --help describes each command;\n"
    "scenario-tool --version prints the version.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace scenario::tool;
  // Done first, before any argument is read, so it is in place for whichever command runs below.
  scenario::fail_writes_past_size_limit();
  const args_t all = scenario::program_arguments(argc, argv);
  // Only the program name was given, so there is no command to run.
  if (all.size() < 2) {
    std::cerr << kUsageText;
    return kUsage;
  }
  const std::string command = all[1];
  // Drops the program name and the command, so each handler sees only its own options; with
  // exactly two arguments this range is empty.
  const args_t args(all.begin() + 2, all.end());
  // Asked-for help is an answer rather than a fault, hence standard output and status 0.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsageText;
    return 0;
  }
  if (command == "--version") {
    std::cout << "scenario-tool " << scenario::kVersion << '\n';
    return 0;
  }
  // Names must match exactly, case included; a --help placed after a command name reaches that
  // command's handler, not the check above.
  if (command == "compile") return cmd_compile(args);
  if (command == "check") return cmd_check(args);
  if (command == "export") return cmd_export(args);
  if (command == "dump") return cmd_dump(args);
  if (command == "plot") return cmd_plot(args);
  if (command == "view") return cmd_view(args);
  if (command == "documents") return cmd_documents(args);
  if (command == "new") return cmd_new(args);
  if (command == "decompile") return cmd_decompile(args);
  if (command == "diff") return cmd_diff(args);
  if (command == "explain") return cmd_explain(args);
  if (command == "lsp") return cmd_lsp(args);
  if (command == "fmt") return cmd_fmt(args);
  // The unknown name is quoted back before the usage text, so a typo is visible.
  std::cerr << "scenario-tool: unknown command '" << command << "'\n" << kUsageText;
  return kUsage;
}
