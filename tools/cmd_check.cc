// scenario-tool check: every problem of an author's two text files in one
// run, nothing written.
#include <iostream>
#include <sstream>
#include <string>

#include "commands.h"
#include "diagnostic_output.h"
#include "lsp/fixes.h"
#include "lsp/scenario_check.h"
#include "lsp/text.h"
#include "model/file_names.h"
#include "near_names.h"
#include "model/model.h"
#include "platform/file_system.h"
#include "run/compile.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

// Help text printed by read_command. Its exit statuses match cmd_check's returns: 3 for a failed
// fix write or run.io_error, 2 when has_errors finds an error, and kUsage when the warning policy
// cannot be read.
constexpr const char* kCheckHelp =
    "usage: scenario-tool check --dir DIR --line NAME --train NAME [--json]\n"
    "                           [--allow CODE]... [--Werror] [--fix]\n"
    "\n"
    "Reads a line description and a service description as compile does and\n"
    "reports every problem found, without writing or changing any file. After\n"
    "an error the reading goes on at the next line of the file, as if the row\n"
    "in error were absent, so later rows are still checked. The derivation\n"
    "rules and the header guards are then applied to what was read.\n"
    "\n"
    "When the sources have no error, the timetable is checked too: between two\n"
    "consecutive timed stations, a time below what the stretch needs at its\n"
    "speed limits is an error (timetable-infeasible), below an estimate that\n"
    "accelerates and brakes at 0.5 m/s2 a note (timetable-tight), times going\n"
    "backwards a warning (timetable-backwards); and a timetable card and a\n"
    "slow-down order kept beside the sources are checked against them\n"
    "(codes card-* and order-*; see scenario-tool documents --help).\n"
    "\n"
    "Reads:\n"
    "  DIR/NAME_linea.txt        the line description (NAME from --line)\n"
    "  DIR/LINE_TRAIN-.txt       the service description\n"
    "\n"
    "options:\n"
    "  --dir DIR         folder of the two text files\n"
    "  --line NAME       line name\n"
    "  --train NAME      train name\n"
    "  --allow CODE      do not report the warning CODE (may be repeated)\n"
    "  --Werror          count every warning as an error\n"
    "  --fix             first apply to the two files the quick fix of every\n"
    "                    problem that has one (a misspelt keyword or\n"
    "                    \"[generale]\", a decimal comma, a reversed tunnel or\n"
    "                    curve, a text with an unquoted comma, a station off\n"
    "                    its grid, a value beyond its field...), then report what\n"
    "                    is left; a second run changes nothing\n"
    "  --json            print {\"diagnostics\": [...], \"running_times\": {...}}\n"
    "                    on standard output (running_times is null when the\n"
    "                    sources have errors)\n"
    "  --help            this text\n"
    "\n"
    "Each problem is printed on standard error, in the order met, as\n"
    "  FILE:LINE:COL: severity: message [code]\n"
    "with notes for the places that explain it.\n"
    "\n"
    "exit status:\n"
    "  0   no error (warnings may have been printed)\n"
    "  2   errors found (or warnings under --Werror)\n"
    "  3   a file could not be read; the message names it\n"
    "  64  bad usage\n";

// Applies the quick fix of every diagnostic that has one to the two source
// files, checking again after each round, until no fix is left (a fix can
// uncover a problem the reading stopped before). Returns how many were
// applied, or the failure of a file.
std::optional<IoError> apply_fixes(FileSystem& fs, const std::string& folder, const std::string& line,
                                   const std::string& train, const WarningPolicy& policy, int* applied) {
  // These are the only two files a fix may touch. A diagnostic whose where.file equals neither
  // path is never fixed, even if fix_for would offer an edit for it.
  const std::string sources[] = {join_path(folder, nomi::linea_txt(line)),
                                 join_path(folder, nomi::treno_txt(line, train))};
  // The cap of twenty rounds stops the loop even if fixes keep producing new ones. In that case
  // the files stay as the last round left them and no error is returned.
  for (int round = 0; round < 20; ++round) {
    // Each round checks the files as the previous round rewrote them, so the diagnostics' lines
    // and columns refer to the current text.
    const lsp::CheckRun run = lsp::check_scenario(fs, folder, line, train, policy);
    int this_round = 0;
    for (const std::string& path : sources) {
      std::string text;
      // A file that cannot be read is skipped here. Only a failed write makes apply_fixes return
      // an IoError.
      if (fs.read(path, &text)) continue;
      std::vector<lsp::LineEdit> edits;
      // The lines are split once, before any edit of this round. Every fix in the round is
      // therefore computed against the same text, and apply_edits applies them together.
      const std::vector<std::string_view> lines = lsp::split_lines(text);
      for (const Diagnostic& d : run.diagnostics) {
        if (d.where.file != path) continue;
        if (std::optional<lsp::Fix> fix = lsp::fix_for(d, lines)) edits.push_back(fix->edit);
      }
      // n counts the edits apply_edits actually made to text. Zero means the file is left alone
      // and not rewritten.
      const int n = lsp::apply_edits(text, edits);
      if (n == 0) continue;
      // A failed write returns at once. Edits already written to the line description in this
      // round stay on disk even when the service file then fails.
      if (auto error = publish(fs, {OutputFile{path, text}})) return error;
      this_round += n;
    }
    *applied += this_round;
    // A round with no edit in either file is a fixed point. This is what lets a second --fix run
    // change nothing.
    if (this_round == 0) break;
  }
  return std::nullopt;
}

}  // namespace

// The steps run in this order: warning policy, optional fixing rounds, then a fresh check of the
// files as they now stand, and finally printing and the exit status.
int cmd_check(const args_t& args) {
  command_options options;
  // read_command takes the command name, help, value options, flag options and required options.
  // It returns a status only when it has dealt with the call itself, so an empty result means go
  // on.
  if (auto status = read_command({"check", kCheckHelp, {"--dir", "--line", "--train", "--allow"},
                                {"--json", "--Werror", "--fix"}, {"--dir", "--line", "--train"}},
                               args, &options)) {
    return *status;
  }
  WarningPolicy policy;
  // A policy that cannot be read (for example a bad --allow) counts as bad usage, not as a problem
  // of the sources.
  if (auto error = read_warning_policy(options, &policy)) {
    std::cerr << "scenario-tool check: " << *error << "\n";
    return kUsage;
  }

  PosixFileSystem fs;
  const std::string folder = options.value("--dir");
  const std::string line = options.value("--line");
  const std::string train = options.value("--train");
  // Fixes are applied before the reported check, so the report shows only what remains. A write
  // failure returns 3 before anything is checked.
  if (options.has("--fix")) {
    int applied = 0;
    if (auto error = apply_fixes(fs, folder, line, train, policy, &applied)) {
      std::cerr << error->path << ": " << error->reason << '\n';
      return 3;
    }
    // The count goes to standard error, so standard output carries nothing but the --json object.
    if (applied > 0) std::cerr << "scenario-tool check: " << applied << " fixes applied\n";
  }
  // This check reads the files again, after any fixes, so the report and the JSON describe the
  // final text.
  lsp::CheckRun run = lsp::check_scenario(fs, folder, line, train, policy);
  // note_near_names works on run.diagnostics before anything is printed, so whatever it adds shows
  // in both the text lines and the JSON.
  note_near_names(run.diagnostics, folder, line, train);

  std::cerr << diagnostic_lines(run.diagnostics);
  // The unreadable file is named after the diagnostics. JSON is still printed before the function
  // returns 3.
  if (run.io_error) std::cerr << run.io_error->path << ": " << run.io_error->reason << '\n';
  if (options.has("--json")) {
    std::cout << "{\"diagnostics\": " << diagnostics_json(run.diagnostics)
              << ", \"running_times\": " << run.running_times << "}\n";
  }
  // A read failure takes precedence: the status is 3 even when the diagnostics also contain
  // errors.
  if (run.io_error) return 3;
  return has_errors(run.diagnostics) ? 2 : 0;
}

}  // namespace scenario::tool
