// scenario-tool fmt: the two sources laid out as the exported scenario is.
#include <iostream>

#include "commands.h"
#include "lsp/layout.h"
#include "model/file_names.h"
#include "platform/file_system.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

constexpr const char* kHelp =
    "usage: scenario-tool fmt --dir DIR --line NAME --train NAME [--check]\n"
    "\n"
    "Lays out DIR/NAME_linea.txt and DIR/LINE_TRAIN-.txt as scenario-tool\n"
    "export writes its files: each row's numbers right-aligned in the columns\n"
    "of its kind, texts after one blank, no blanks at line ends, lines ended\n"
    "by CR LF. Only blanks and line ends change: the compiled files stay the\n"
    "same byte for byte. Lines before \"[generale]\" are kept as written. A\n"
    "second run changes nothing.\n"
    "\n"
    "options:\n"
    "  --dir DIR     folder of the two text files\n"
    "  --line NAME   line name\n"
    "  --train NAME  train name\n"
    "  --check       change nothing; name each file that is not laid out\n"
    "  --help        this text\n"
    "\n"
    "exit status: 0 done (or, with --check, both laid out), 1 with --check a\n"
    "file is not laid out, 3 a file could not be read or written, 64 bad usage.\n";

}  // namespace

// Reads and lays out the two files one after the other, line description first; a file that is
// already laid out is not written.
int cmd_fmt(const args_t& args) {
  command_options o;
  // The third list names the options that must be given, so --dir, --line and --train are all
  // required.
  if (auto status = read_command({"fmt", kHelp, {"--dir", "--line", "--train"}, {"--check"},
                                  {"--dir", "--line", "--train"}},
                                 args, &o)) {
    return *status;
  }
  PosixFileSystem fs;
  const std::string folder = o.value("--dir");
  const std::string line = o.value("--line");
  const std::string train = o.value("--train");
  int status = 0;
  for (const std::string& name : {nomi::linea_txt(line), nomi::treno_txt(line, train)}) {
    const std::string path = join_path(folder, name);
    std::string text;
    if (auto error = fs.read(path, &text)) {
      std::cerr << error->path << ": " << error->reason << '\n';
      // A read or write failure stops at once with 3, so the line description may already be
      // rewritten when the service description fails.
      return 3;
    }
    const std::string laid_out = lsp::lay_out(text);
    // Unchanged files are skipped, so a second run writes nothing.
    if (laid_out == text) continue;
    // --check writes no file: each file that would change is named on standard output, the status
    // becomes 1, and the loop goes on to the other file.
    if (o.has("--check")) {
      std::cout << path << '\n';
      status = 1;
      continue;
    }
    if (auto error = publish(fs, {OutputFile{path, laid_out}})) {
      std::cerr << error->path << ": " << error->reason << '\n';
      return 3;
    }
  }
  return status;
}

}  // namespace scenario::tool
