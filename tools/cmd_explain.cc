// scenario-tool explain: what a code of the registry means, a wrong and a
// right example where it has them, and how to fix it; or what the values of
// a row keyword are.
#include <iostream>

#include "commands.h"
#include "explanations.h"
#include "model/formats.h"
#include "tool_support.h"

namespace scenario::tool {

namespace {

// Printed for --help and after usage errors; an unknown code gets its own message instead.
constexpr const char* kHelp =
    "usage: scenario-tool explain CODE\n"
    "       scenario-tool explain KEYWORD\n"
    "       scenario-tool explain --list\n"
    "       scenario-tool explain --markdown\n"
    "       scenario-tool explain --values line|service\n"
    "       scenario-tool explain --keywords line|service\n"
    "\n"
    "Explains a code of the compile's messages: what it means, a wrong and a\n"
    "right example and how to fix it. CODE is an error (E16, or just 16) or a\n"
    "warning's name (unknown-keyword), or a code of the crew documents'\n"
    "checks (card-time) or of another command (diff-input), explained\n"
    "without an example.\n"
    "\n"
    "KEYWORD is a row keyword of the line or service description (segnale,\n"
    "stazione, pendenza, \"lunghezza percorso\"): each value of the row, with\n"
    "its unit, its range, how it is stored and what it means.\n"
    "\n"
    "options:\n"
    "  --list       every code with its title\n"
    "  --markdown   every explanation, as the reference section of\n"
    "               docs/formats/diagnostics.md\n"
    "  --values F   every row's values, as the value section of\n"
    "               docs/formats/line-description.md (F = line) or\n"
    "               service-description.md (F = service)\n"
    "  --keywords F every section's keyword table, as in the same documents\n"
    "  --help       this text\n"
    "\n"
    "status: 0 done, 64 bad usage or an unknown code.\n";

}  // namespace

// --values and --keywords take a value, while --list and --markdown are flags; exactly one mode,
// or one positional CODE or KEYWORD, must be given.
int cmd_explain(const args_t& args) {
  command_options o;
  if (auto e = parse_options(args, {"--values", "--keywords"}, {"--list", "--markdown"}, &o)) {
    std::cerr << "scenario-tool explain: " << *e << "\n\n" << kHelp;
    return kUsage;
  }
  if (o.help) {
    std::cout << kHelp;
    return 0;
  }
  const bool list = o.has("--list"), markdown = o.has("--markdown");
  const bool values = o.values.count("--values") != 0;
  const bool keywords = o.values.count("--keywords") != 0;
  // Each bool counts as 0 or 1, so the sum is the number of modes asked for: "explain --list E16"
  // gives 2 and no argument gives 0, and both are usage errors.
  if (list + markdown + values + keywords + o.positionals.size() != 1) {
    std::cerr << "scenario-tool explain: give one code, --list or --markdown (or a keyword, or --values FILE)\n\n" << kHelp;
    return kUsage;
  }
  if (values) {
    const std::string f = o.value("--values");
    // Only line and service are accepted; any other value is a usage error.
    if (f != "line" && f != "service") {
      std::cerr << "scenario-tool explain: --values takes line or service, not '" << f << "'\n\n" << kHelp;
      return kUsage;
    }
    std::cout << formats::values_markdown(f == "line" ? formats::File::line : formats::File::service);
    return 0;
  }
  if (keywords) {
    const std::string f = o.value("--keywords");
    if (f != "line" && f != "service") {
      std::cerr << "scenario-tool explain: --keywords takes line or service, not '" << f << "'\n\n" << kHelp;
      return kUsage;
    }
    // The line description's keywords span two sections, general then lists, printed one after the
    // other with a newline between them.
    if (f == "line") {
      std::cout << formats::keywords_markdown(formats::Section::general) << '\n'
                << formats::keywords_markdown(formats::Section::lists);
    } else {
      std::cout << formats::keywords_markdown(formats::Section::service);
    }
    return 0;
  }
  if (list) {
    std::cout << explanation_list();
    return 0;
  }
  if (markdown) {
    std::cout << reference_markdown();
    return 0;
  }
  const std::string& code = o.positionals.front();
  // A row keyword names the rows it would match in a file.
  if (const auto rows = formats::find(code); !rows.empty()) {
    for (size_t i = 0; i < rows.size(); ++i) std::cout << (i ? "\n" : "") << formats::explanation(*rows[i]);
    return 0;
  }
  // Looked up as the user typed it, per the help text (E16, 16 or a warning's name); an unknown
  // code is a usage error that points to --list.
  const CodeEntry* e = find_code_as_typed(code);
  if (!e) {
    std::cerr << "scenario-tool explain: no code '" << code
              << "'; scenario-tool explain --list shows every code\n";
    return kUsage;
  }
  std::cout << explanation_text(*e);
  return 0;
}

}  // namespace scenario::tool
