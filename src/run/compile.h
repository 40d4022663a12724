// The compile step: text sources in, three binary files out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/diagnostics.h"
#include "model/model.h"
#include "platform/file_system.h"

namespace scenario {

struct CompileOptions {
  std::string source_folder;    // holds the two text sources
  std::string output_folder;    // receives the binary files
  bool delete_sources = false;  // delete the sources once read
  // Write the binary files also when the compile recorded a fault, as the
  // one-shot run does. Otherwise a fault leaves older files as they were.
  bool write_despite_faults = true;
  // Warnings silenced or counted as errors.
  WarningPolicy warnings;
  // Read on after a fault to report every problem (a check: nothing is
  // written then).
  bool read_on_after_errors = false;
  // Also check what makes a scenario unusable although the compile has no
  // fault for it (an error without a fault number: no station; warnings:
  // no speed from 0 m); for the tool's commands.
  bool author_checks = false;
  // Bytes of each half of the track plan held while it is computed: the
  // points of a larger plan go to its temporary file as the computation
  // moves on (an 88 km plan is held whole, a 1,000 km one in ten parts of
  // 1 MB a half, the 64 bytes over it being the points kept from one part
  // to the next).
  size_t plan_window = (size_t{1} << 20) + 64;
  // Called once the sources are read into a sized route, before the
  // derivation rules: a tool that tells the rules' boards from the rows'
  // objects keeps the cells as they were then.
  std::function<void(const stato_compilazione&)> after_reading;
  // Called when the compile has recorded no error, after the rules and the
  // header stamps and before anything is written: the diagnostics it returns
  // join the compile's (the warning policy applied to them), and an error
  // among them holds the files back as a fault does. A tool's own checks of
  // the finished scenario (its timetable, for one) go here.
  std::function<Diagnostics(const stato_compilazione&)> before_writing;
};

struct CompileOutcome {
  std::optional<int> guard_error;    // 1250 or 1251: nothing was written
  bool nothing_to_write = false;     // the route was never sized: nothing was written
  std::optional<IoError> io_error;   // a file could not be read, written or deleted
  std::vector<std::string> written;  // names of the binary files written, in order
  bool held_back = false;            // a fault kept the files from being written
};

// Clears the table, reads the two sources, applies the derivation rules,
// guards and stamps the header slots, stores the integrity codes and writes
// the binary files ("_linea.dat" only with genera_linea: con_matrice_linea).
// The names are taken from s.nome_linea and s.nome_treno.
CompileOutcome memorizza_percorso(stato_compilazione& s, bool genera_linea, FileSystem& fs,
                                  const CompileOptions& options);

// The compile after the reading, on a sized route: derivation rules, header
// guards and stamps, integrity codes, then the binary files written into
// `output_folder` as one set.
void concludi_compilazione(stato_compilazione& s, FileSystem& fs, const std::string& output_folder,
                           CompileOutcome& outcome);
// The same, writing nothing when the compile recorded an error and
// `options` asks so; the warning policy is applied after the rules.
void concludi_compilazione(stato_compilazione& s, FileSystem& fs, const CompileOptions& options,
                           CompileOutcome& outcome);

// A check of the two sources: read with every problem reported, the rules
// applied and the header slots tested, nothing written or deleted. The
// diagnostics are in s.diagnostiche; further checks append theirs there.
CompileOutcome check_sources(stato_compilazione& s, bool genera_linea, FileSystem& fs,
                             const std::string& source_folder, const WarningPolicy& warnings);

// The values the compile stamps into the header slots: row 85's i1 and
// cell 1's dato1.
inline constexpr int16_t timbro_tabella = 610;
inline constexpr int16_t timbro_percorso = 5121;

// The binary files of a compile made in memory; none where it wrote none.
struct CompiledFiles {
  CompileOutcome outcome;
  std::optional<std::string> sim, dat, linea;
};

// The compile of two source texts held in memory, with `options`' warning
// policy and choices: nothing is read from or written to any disk. The
// sources are named `source_folder` joined with their file names, so that
// the places in the diagnostics are those of the files an author edits.
// The names are taken from s.nome_linea and s.nome_treno.
CompiledFiles compila_in_memoria(stato_compilazione& s, bool genera_linea, const std::string& linea,
                                 const std::string& servizio, const std::string& source_folder,
                                 CompileOptions options);

// The compile of the sources in `options.source_folder` with every write
// discarded and the first fault ending the reading, as the compile command
// reads: the model as that compile leaves it, nothing written, renamed or
// deleted. The track plan is held whole.
CompileOutcome compila_senza_scrivere(stato_compilazione& s, bool genera_linea, FileSystem& fs,
                                      CompileOptions options);

// How the header slots of a written scenario stand: stamped by a finished
// compile with the integrity codes of its names, or not.
enum class StatoTestata { completa, senza_timbri, codici_diversi };
StatoTestata controlla_testata(const std::array<record_sim, righe_tabella_sim>& tabella,
                               const std::vector<cella>& percorso);

// Exit status of a compile: 0 clean (warnings allowed), 1 refused (guard or
// nothing to write), 2 faults (written or not), 3 file-system failure.
int exit_status(const CompileOutcome& e, const stato_compilazione& s);

// Prints what the user must know on `err`: every error of the compile in
// order, then the warnings and notes; then the file-system failure, the
// guard error, or nothing to write (unless an error already said why).
void report(std::ostream& err, const CompileOutcome& e, const stato_compilazione& s);

}  // namespace scenario
