// scenario-tool export: the embedded scenario's two sources and three crew
// documents, written by the same writers as the one-shot run, so that an
// author starts from files the compiler is known to accept. The sources are
// laid out as `scenario-tool fmt` lays them out: only blanks differ from the
// run's texts, never a compiled byte.
#include <iostream>

#include "commands.h"
#include "lsp/layout.h"
#include "model/file_names.h"
#include "platform/file_system.h"
#include "run/run.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

constexpr const char* kHelp =
    "usage: scenario-tool export --out DIR [--line NAME] [--train NAME]\n"
    "\n"
    "Writes the embedded scenario as text into DIR (made when it does not exist):\n"
    "  NAME_linea.txt                 the line description\n"
    "  NAME_TRAIN-.txt                the service description\n"
    "  NAME_TRAIN_note.txt            the notes sheet\n"
    "  NAME_TRAIN_rallentamenti.txt   the slow-down order\n"
    "  NAME_TRAIN_scheda_treno.txt    the timetable card\n"
    "The two sources are laid out as scenario-tool fmt lays them out: they\n"
    "differ from the program's own texts only in blanks, never in what is\n"
    "compiled. Prints the path of each file written. Older files of these\n"
    "names are replaced whole. The names default to \"Borgo Varnello_Calmea\" and\n"
    "\"Reg 27594\"; they only name the files, the content is always the\n"
    "embedded scenario's.\n"
    "\n"
    "Compile the two sources with:\n"
    "  scenario-tool compile --dir DIR --line NAME --train TRAIN\n"
    "\n"
    "status: 0 done, 3 a file could not be written (the message names it),\n"
    "64 bad usage.\n";

}  // namespace

int cmd_export(const args_t& args) {
  command_options o;
  if (auto status = read_command({"export", kHelp, {"--out", "--line", "--train"}, {}, {}}, args, &o)) {
    return *status;
  }
  const std::string folder = o.value("--out");
  const std::string line = o.value("--line", nome_linea_incorporata);
  const std::string train = o.value("--train", nome_treno_incorporato);
  if (folder.empty() || line.empty() || train.empty()) {
    std::cerr << "scenario-tool export: "
              << (folder.empty() ? "--out DIR is required" : "a name must not be empty")
              << "\n"
              << kHelp;
    return kUsage;
  }
  if (line.find('/') != std::string::npos || train.find('/') != std::string::npos) {
    std::cerr << "scenario-tool export: a name must not contain '/'\n";
    return kUsage;
  }

  if (auto error = make_folder(folder)) {
    std::cerr << *error << '\n';
    return 3;
  }
  PosixFileSystem fs;
  const std::string sources[] = {nomi::linea_txt(line), nomi::treno_txt(line, train)};
  for (const auto& writer : testi_incorporati()) {
    const std::string name = writer.nome(line, train);
    const std::string path = join_path(folder, name);
    // The two sources go out laid out as fmt lays them out; the crew
    // documents as the run writes them.
    MemoryFileSystem memory;
    std::string text;
    std::optional<IoError> error = writer.scrivi(memory, folder, line, train);
    if (!error) error = memory.read(path, &text);
    if (!error) {
      const bool source = name == sources[0] || name == sources[1];
      error = publish(fs, {OutputFile{path, source ? lsp::lay_out(text) : text}});
    }
    if (error) {
      std::cerr << error->path << ": " << error->reason << '\n';
      return 3;
    }
    std::cout << path << '\n';
  }
  return 0;
}

}  // namespace scenario::tool
