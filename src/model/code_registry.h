// Every code a diagnostic can carry, in one table: the compile's fault
// numbers ("E16") and warnings, the codes of the crew documents' checks and
// those of the other commands (decompile, diff, plot and view). Each entry
// has its severity, a one-line title, what it means, how to fix it and,
// for the compile's own codes, a wrong and a right example. The compile's
// messages, `scenario-tool explain` and the reference section of the format
// documents all read this table; nothing else holds these texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"

namespace scenario {

// Who reports a code; the explanations name it beside the severity.
enum class CodeFamily {
  kCompile,        // the compiler: fault numbers and warnings
  kCrewDocuments,  // check, documents --verify: the crew documents' checks
  kDrawing,        // plot and view: the scenario drawn from its files
  kView,           // view: the served page
  kDecompile,      // decompile: sources written back from binary files
  kDiff,           // diff: two scenarios compared
};

// What the family is called in an explanation's first line; empty for the
// compile's own codes.
std::string_view family_name(CodeFamily f);

// Where an example row stands in a scenario.
enum class ExamplePlace {
  kLineGeneral,    // the general section of the line description
  kLineLists,      // the lists of the line description
  kService,        // the service description, after its "[generale]"
  kLineHeader,     // in place of the line description's "[generale]"
  kServiceHeader,  // in place of the service description's "[generale]"
  kListsHeader,    // in place of the header that closes the general section
  kLineFileName,   // the name of the line description file, for the line "Nord"
};

struct ExampleRow {
  ExamplePlace place = ExamplePlace::kService;
  std::string_view text;  // UTF-8; see in_windows_1252. Empty: no example.
  // A row written this many times, "{p}" standing for 1000, 1100, 1200, ...
  int repeat = 1;
  // The file holds the text in Windows-1252, as the compiler expects;
  // otherwise its bytes are the UTF-8 of `text`.
  bool in_windows_1252 = false;
};

struct CodeEntry {
  std::string_view code;  // "E16", "unknown-keyword", "card-time", "diff-input"
  Severity severity = Severity::kError;
  CodeFamily family = CodeFamily::kCompile;
  // One line. For a fault number it is also the message of its diagnostic
  // where the compile has nothing more precise to say.
  std::string_view title;
  std::string_view meaning;
  std::vector<ExampleRow> context;  // rows the example needs before its own row
  ExampleRow wrong;                 // empty text: the code has no example
  std::optional<ExampleRow> right;  // none when the fix is not a change of the row
  std::string_view fix;

  bool has_example() const { return !wrong.text.empty(); }
};

// Every code, each once: the fault numbers in increasing order, the
// compile's warnings, the crew documents' codes, then the other commands'.
const std::vector<CodeEntry>& code_registry();

// The entry of exactly `code`; null when the table has none.
const CodeEntry* find_code(std::string_view code);

// The entry of `code` as an author may type it: "E16", "e16" or "16" for a
// fault, a name in any case. Null when there is none.
const CodeEntry* find_code_as_typed(std::string_view typed);

// The compile's warnings: the codes `--allow` takes for a compile.
std::vector<std::string_view> compile_warning_codes();

}  // namespace scenario
