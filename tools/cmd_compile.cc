// scenario-tool compile: a scenario author's own text files compiled into
// the binary files, exactly as the one-shot run compiles its own; the
// sources are only read, never deleted or changed.
#include <iostream>
#include <system_error>
#include <sstream>
#include <string>

#include "commands.h"
#include "crew/documents.h"
#include "crew/scenario_checks.h"
#include "near_names.h"
#include "diagnostic_output.h"
#include "model/model.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "run/compile.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

// Help text. Statuses 0, 1 and 2 come from exit_status(outcome, s); 3 comes from folder creation
// or document writing here, and kUsage from a bad warning policy.
constexpr const char* kCompileHelp =
    "usage: scenario-tool compile --dir DIR --line NAME --train NAME [--out DIR]\n"
    "                             [--no-track-plan] [--write-faulty] [--documents]\n"
    "                             [--json]\n"
    "                             [--allow CODE]... [--Werror]\n"
    "\n"
    "Compiles a line description and a service description into the binary\n"
    "files the simulator loads, as the scenario program does.\n"
    "\n"
    "Reads (never deletes or changes):\n"
    "  DIR/NAME_linea.txt        the line description (NAME from --line)\n"
    "  DIR/LINE_TRAIN-.txt       the service description (LINE from --line,\n"
    "                            TRAIN from --train)\n"
    "Writes, into --out (default DIR; created when missing):\n"
    "  LINE_linea.dat            the track plan (not with --no-track-plan)\n"
    "  LINE_TRAIN.sim            the scenario table\n"
    "  LINE_TRAIN.dat            the route cells\n"
    "\n"
    "options:\n"
    "  --dir DIR         folder of the two text files\n"
    "  --line NAME       line name\n"
    "  --train NAME      train name\n"
    "  --out DIR         folder for the binary files (default: --dir)\n"
    "  --no-track-plan   build and write no track plan\n"
    "  --documents       also write the timetable card and the slow-down order\n"
    "                    (and an empty notes sheet unless one exists) into the\n"
    "                    same folder, as scenario-tool documents does; only\n"
    "                    when the compile records no fault\n"
    "  --write-faulty    write the binary files even when the compile records a\n"
    "                    fault, exactly as the scenario program does\n"
    "  --allow CODE      do not report the warning CODE (may be repeated)\n"
    "  --Werror          count every warning as an error\n"
    "  --json            print the result as one JSON object on standard output\n"
    "  --help            this text\n"
    "\n"
    "The reading stops at the first fault, as the scenario program reads. That\n"
    "fault is printed on standard error, then every warning, each as\n"
    "  FILE:LINE:COL: severity: message [code]\n"
    "with notes for the places that explain it. A fault of the derivation rules\n"
    "points at the row whose object caused it. A scenario compiled without a\n"
    "fault is then checked as scenario-tool check does: the timetable against\n"
    "the speed limits, the station names against the timetable card's columns,\n"
    "and a card and an order kept beside the sources (not with --documents,\n"
    "which writes them anew). When the compile records an error, a fault or\n"
    "one of these (or a warning under --Werror), no binary file is written and\n"
    "older ones are left as they were, unless --write-faulty is given. A header guard refusal\n"
    "prints \" Errore n. 1250\" or \" Errore n. 1251\" and writes nothing.\n"
    "scenario-tool check reports every problem of the two files in one run.\n"
    "\n"
    "With --json, standard output holds:\n"
    "  {\"numero_errore\": N, \"posizione_errore\": N, \"guard_error\": null|1250|1251,\n"
    "   \"written\": [file names], \"kept_older_files\": true|false,\n"
    "   \"faults\": [{\"numero\": N, \"posizione\": N|null, \"file\": \"...\",\n"
    "   \"line\": N|null, \"column\": N|null, \"code\": \"EN\", \"message\": \"...\"}],\n"
    "   \"diagnostics\": [{\"severity\", \"code\", \"file\", \"line\", \"column\",\n"
    "   \"source_text\", \"message\", \"fault_number\", \"position\", \"related\"}]}\n"
    "numero_errore is the number of the last fault (0 when none); posizione_errore\n"
    "is the position of the last fault that carried one, which may be an earlier\n"
    "fault than the last (0 when none did). \"file\" is empty for a fault of the\n"
    "derivation rules whose object no row placed.\n"
    "\n"
    "exit status:\n"
    "  0   compiled without faults (warnings may have been printed)\n"
    "  1   refused by a header guard, or nothing to write (no route length);\n"
    "      no file written\n"
    "  2   faults recorded: nothing written, or written with --write-faulty\n"
    "  3   a file could not be created, written or deleted, or an existing one\n"
    "      could not be read; the message names it (a missing source is a\n"
    "      fault: E101 for the line description, E25 for the service one)\n"
    "  64  bad usage\n";

// Builds the --json object by hand from the compile outcome and state. Faults are the diagnostics
// that carry a fault_number. All diagnostics, faults included, are listed again under
// "diagnostics" through diagnostics_json.
std::string json(const CompileOutcome& outcome, const stato_compilazione& s) {
  std::ostringstream o;
  o << "{\"numero_errore\": " << numero_errore(s)
    << ", \"posizione_errore\": " << posizione_errore(s) << ", \"guard_error\": ";
  // guard_error is set only when a header guard refused the compile. Otherwise it is written as
  // JSON null.
  if (outcome.guard_error) {
    o << *outcome.guard_error;
  } else {
    o << "null";
  }
  o << ", \"written\": [";
  // A separator goes before every name except the first, so {"a","b"} is written as ["a", "b"] and
  // an empty list as [].
  for (std::size_t i = 0; i < outcome.written.size(); ++i) {
    o << (i ? ", " : "") << json_string(outcome.written[i]);
  }
  // held_back is what the JSON calls kept_older_files: the binaries were withheld, so files
  // already in the output folder are untouched.
  o << "], \"kept_older_files\": " << (outcome.held_back ? "true" : "false") << ", \"faults\": [";
  bool first = true;
  for (const Diagnostic& d : s.diagnostiche) {
    // Warnings and notes have no fault_number and appear only in the later "diagnostics" array.
    if (!d.fault_number) continue;
    o << (first ? "" : ", ") << "{\"numero\": " << *d.fault_number << ", \"posizione\": ";
    first = false;
    // A fault without a position is written as null, not 0. This differs from posizione_errore,
    // which uses 0 for none.
    if (d.position) {
      o << *d.position;
    } else {
      o << "null";
    }
    o << ", \"file\": " << json_string(d.where.file) << ", \"line\": ";
    // A line of 0 means no row placed the fault, as with a derivation fault, and is written as
    // null. The file string is then empty.
    if (d.where.line > 0) {
      o << d.where.line;
    } else {
      o << "null";
    }
    o << ", \"column\": ";
    // Columns follow the same rule as lines: any value of 0 or below is written as null.
    if (d.where.column > 0) {
      o << d.where.column;
    } else {
      o << "null";
    }
    o << ", \"code\": " << json_string(d.code) << ", \"message\": " << json_string(d.message) << "}";
  }
  o << "], \"diagnostics\": " << diagnostics_json(s.diagnostiche) << "}";
  return o.str();
}

}  // namespace

// Parses options, fills CompileOptions, locks the output folder, compiles and writes, adds
// near-name notes, and reports. With --documents it then writes the crew documents, and it prints
// JSON last.
int cmd_compile(const args_t& args) {
  command_options options;
  if (auto status = read_command({"compile", kCompileHelp, {"--dir", "--line", "--train", "--out", "--allow"},
                                {"--no-track-plan", "--json", "--write-faulty", "--Werror", "--documents"}, {"--dir", "--line", "--train"}},
                               args, &options)) {
    return *status;
  }
  // The warning policy lives in compile_options.warnings, so --allow and --Werror shape what the
  // compile counts as an error.
  CompileOptions compile_options;
  if (auto error = read_warning_policy(options, &compile_options.warnings)) {
    std::cerr << "scenario-tool compile: " << *error << "\n";
    return kUsage;
  }

  stato_compilazione s;
  s.nome_linea = options.value("--line");
  s.nome_treno = options.value("--train");
  compile_options.source_folder = options.value("--dir");
  compile_options.output_folder = options.value("--out", compile_options.source_folder);
  // This command never removes the author's sources, unlike the one-shot run this code is compared
  // with in the help.
  compile_options.delete_sources = false;
  compile_options.write_despite_faults = options.has("--write-faulty");
  compile_options.author_checks = true;
  const bool with_track_plan = !options.has("--no-track-plan");

  // The folder is created only for an explicit --out. The default output is --dir, which must
  // already hold the sources.
  if (options.values.count("--out") != 0) {
    // A failure returns 3 before the lock is taken or anything is compiled.
    if (const auto error = make_folders(compile_options.output_folder)) {
      std::cerr << compile_options.output_folder << ": cannot create the folder: " << error->reason << '\n';
      return 3;
    }
  }
  PosixFileSystem fs;
  // The checks `check` makes of a finished scenario, made before writing:
  // an error among them (a timetable the train cannot run) holds the files
  // back as a fault does. With --documents the card and the order are
  // written anew, so the ones found are not checked.
  compile_options.before_writing = [&](const stato_compilazione& compiled) {
    // The last argument tells check_compiled whether to check the card and order found in the
    // source folder. It is false under --documents because they are about to be rewritten. Only
    // the diagnostics are passed back to the compile.
    return crew::check_compiled(compiled, fs, compile_options.source_folder, !options.has("--documents"))
        .diagnostics;
  };
  // The lock lives until cmd_compile returns, so it covers both the binary writes and any document
  // writes that follow.
  const FolderLock lock(compile_options.output_folder, &std::cerr);  // one writer per --out folder
  // memorizza_percorso compiles, runs before_writing, and writes or holds back the files. Its
  // diagnostics go into s.diagnostiche.
  CompileOutcome outcome = memorizza_percorso(s, with_track_plan, fs, compile_options);
  // Notes are added after the compile but before report, so they are printed with the faults they
  // concern.
  note_near_names(s.diagnostiche, compile_options.source_folder, s.nome_linea, s.nome_treno);
  report(std::cerr, outcome, s);
  // Documents are written only when the compile alone would exit 0. A guard refusal, a fault or
  // nothing to write skips them.
  if (options.has("--documents") && exit_status(outcome, s) == 0) {
    const crew::written_documents docs =
        crew::write_documents(s, fs, compile_options.output_folder);
    // A failed document write returns 3 even though the binary files have already been written.
    if (docs.io_error) {
      std::cerr << docs.io_error->path << ": " << docs.io_error->reason << '\n';
      return 3;
    }
    // The document names are appended, so the JSON "written" list shows them beside the binaries.
    outcome.written.insert(outcome.written.end(), docs.written.begin(), docs.written.end());
  }
  if (outcome.held_back) {
    std::cerr << "no binary file written: the compile recorded an error, and older files in "
              << compile_options.output_folder << " are left as they were (--write-faulty writes them)\n";
  }
  // The JSON is printed last, so it includes the documents written and the final held_back state.
  if (options.has("--json")) std::cout << json(outcome, s) << '\n';
  return exit_status(outcome, s);
}

}  // namespace scenario::tool
