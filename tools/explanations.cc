/*
 * Builds the explanations of diagnostic codes from the entries of code_registry. explanation_text
 * gives one code as plain text, explanation_list gives a column-aligned table of every code, and
 * reference_markdown gives the whole reference document. All three share body, which wraps the
 * meaning and fix texts and renders the wrong and right example rows through snippet and
 * expand_row. The Markdown sections follow the registry's order: a new section begins whenever the
 * family changes from one entry to the next, or, within the compile, whether the entry is a
 * warning.
 */
#include "explanations.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>

namespace scenario::tool {

namespace {

// Readable name of the place an example row stands in, used as the header of each run of rows in
// snippet; a value outside the listed cases gives an empty name.
const char* place_name(ExamplePlace place) {
  switch (place) {
    case ExamplePlace::kLineGeneral: return "line description, general section";
    case ExamplePlace::kLineLists: return "line description, lists";
    case ExamplePlace::kService: return "service description";
    case ExamplePlace::kLineHeader: return "line description, first line";
    case ExamplePlace::kServiceHeader: return "service description, first line";
    case ExamplePlace::kListsHeader: return "line description, the header after the general section";
    case ExamplePlace::kLineFileName: return "name of the line description file, line Nord";
  }
  return "";
}

// Breaks `text` into lines of at most `width` characters (UTF-8 sequences
// counted as one), each starting with `indent`.
std::string wrap(std::string_view text, const std::string& indent, size_t width = 76) {
  std::string out, line;
  size_t line_width = 0;
  std::istringstream words{std::string(text)};
  std::string word;
  auto width_of = [](const std::string& w) {
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a multibyte character
    // counts once.
    for (char c : w) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  while (words >> word) {
    const size_t w = width_of(word);
    // The indent counts against the width. A word wider than the whole width still gets a line of
    // its own, because an empty line always takes the next word.
    if (!line.empty() && indent.size() + line_width + 1 + w > width) {
      out += indent + line + "\n";
      line.clear();
      line_width = 0;
    }
    if (!line.empty()) {
      line += ' ';
      ++line_width;
    }
    line += word;
    line_width += w;
  }
  // Flushes the last partial line; text with no words gives an empty string.
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

// The context rows and the row itself, each run of rows under the name of
// the place where it stands; a long run of repeated rows is shortened.
std::string snippet(const CodeEntry& e, const ExampleRow& row, const std::string& indent) {
  std::vector<const ExampleRow*> rows;
  for (const auto& c : e.context) rows.push_back(&c);
  rows.push_back(&row);
  std::string out;
  const ExampleRow* previous = nullptr;
  for (const ExampleRow* r : rows) {
    // A place header goes before the first row and again whenever the place or the encoding
    // differs from the row before.
    if (!previous || previous->place != r->place ||
        previous->in_windows_1252 != r->in_windows_1252) {
      out += indent + "(" + place_name(r->place) +
             (r->in_windows_1252 ? ", saved in Windows-1252" : "") + ")\n";
    }
    const auto lines = expand_row(*r);
    // A row that expands to more than three lines shows its first and last with a count between:
    // five lines give the first, '... 3 more rows like it ...', and the fifth.
    if (lines.size() > 3) {
      out += indent + "  " + lines.front() + "\n";
      out += indent + "  ... " + std::to_string(lines.size() - 2) + " more rows like it ...\n";
      out += indent + "  " + lines.back() + "\n";
    } else {
      for (const auto& l : lines) out += indent + "  " + l + "\n";
    }
    previous = r;
  }
  return out;
}

// The body shared by the tool's text and the documents: indented blocks in
// both, so that Markdown shows the rows as code.
std::string body(const CodeEntry& e, bool markdown) {
  std::string out;
  // Plain text is indented two spaces under the title line. Markdown keeps the prose unindented,
  // so only the four-space example rows form code blocks. The extra blank line after each label
  // keeps the label apart from the block.
  const std::string text_indent = markdown ? "" : "  ";
  out += wrap(e.meaning, text_indent);
  out += "\n";
  if (e.has_example()) {
    out += markdown ? "Wrong:\n\n" : "Wrong:\n";
    out += snippet(e, e.wrong, "    ");
    out += "\n";
  }
  // The right example is optional; the wrong one shows only when has_example holds.
  if (e.right) {
    out += markdown ? "Right:\n\n" : "Right:\n";
    out += snippet(e, *e.right, "    ");
    out += "\n";
  }
  out += markdown ? "How to fix it:\n\n" : "How to fix it:\n";
  out += wrap(e.fix, text_indent);
  return out;
}

// "(warning)", "(warning, crew documents)": the severity, and who reports
// the code when it is not the compile.
std::string severity_and_family(const CodeEntry& e) {
  std::string out = severity_name(e.severity);
  const std::string_view family = family_name(e.family);
  // An empty family name leaves just the severity, as in '(warning)'.
  if (!family.empty()) out += ", " + std::string(family);
  return out;
}

// What silences a warning, where the tool takes --allow for it.
std::string allow_line(const CodeEntry& e) {
  // Only warnings of the compile or of the crew documents get a line. Any other severity or family
  // gets an empty string, which the callers skip.
  if (e.severity != Severity::kWarning) return {};
  if (e.family == CodeFamily::kCompile) {
    return "--allow " + std::string(e.code) +
           " silences this warning; --Werror makes every warning an error.";
  }
  if (e.family == CodeFamily::kCrewDocuments) {
    return "--allow " + std::string(e.code) +
           " silences this warning in check; --Werror makes every warning an error.";
  }
  return {};
}

}  // namespace

std::vector<std::string> expand_row(const ExampleRow& row) {
  std::vector<std::string> lines;
  const std::string text(row.text);
  const size_t hole = text.find("{p}");
  // Each of the repeat copies replaces the first '{p}' with 1000, 1100, 1200 and so on for k = 0,
  // 1, 2. A row without '{p}' is copied unchanged, and a repeat of zero or less gives no lines.
  for (int k = 0; k < row.repeat; ++k) {
    if (hole == std::string::npos) {
      lines.push_back(text);
    } else {
      lines.push_back(text.substr(0, hole) + std::to_string(1000 + 100 * k) +
                      text.substr(hole + 3));
    }
  }
  return lines;
}

std::string explanation_text(const CodeEntry& e) {
  std::string out = std::string(e.code) + " (" + severity_and_family(e) + "): " +
                    std::string(e.title) + "\n\n";
  out += body(e, false);
  // The allow line, when there is one, follows a blank line and is wrapped at the same two-space
  // indent as the body.
  if (const std::string allow = allow_line(e); !allow.empty()) out += "\n" + wrap(allow, "  ");
  return out;
}

std::string explanation_list() {
  std::string out;
  // The code column is at least 20 wide and grows to the longest code plus two blanks, so every
  // severity and title starts in the same column.
  size_t width = 20;  // the longest code and two blanks
  for (const auto& e : code_registry()) width = std::max(width, e.code.size() + 2);
  for (const auto& e : code_registry()) {
    std::string code(e.code), severity = severity_name(e.severity);
    code.resize(width, ' ');
    // The severity column is nine characters; resize also cuts a longer name down to nine.
    severity.resize(9, ' ');
    out += code + severity + std::string(e.title) + "\n";
  }
  return out;
}

std::string reference_markdown() {
  std::string out;
  out += std::string(kReferenceMarker) + "\n";
  // The current section is the family and, for the compile, whether the entry is a warning; every
  // other family always pairs with false.
  std::optional<std::pair<CodeFamily, bool>> section;
  for (const auto& e : code_registry()) {
    const bool warning = e.severity == Severity::kWarning;
    const bool compile = e.family == CodeFamily::kCompile;
    const std::pair<CodeFamily, bool> here{e.family, compile && warning};
    if (section != here) {
      if (!compile) {
        // The heading for the other commands is written only at the very start or when leaving a
        // compile section. A change between two non-compile families opens no new heading.
        if (!section || section->first == CodeFamily::kCompile) {
          out += "\n## Codes of the other commands\n\n";
          out += "Reported by the commands of `scenario-tool` other than the compile; the\n"
                 "line under each heading gives the severity and the commands.\n";
        }
      } else if (!warning) {
        out += "\n## Faults\n";
      } else {
        out += "\n## Warnings\n\n";
        out += "A warning changes no byte of the output and no fault number. `--allow CODE`\n"
               "silences one; `--Werror` makes every warning an error.\n";
      }
      section = here;
    }
    out += "\n### " + std::string(e.code) + ": " + std::string(e.title) + "\n\n";
    // Compile entries carry no severity line and no allow line: their section heading gives the
    // severity, and the Warnings introduction covers --allow.
    if (!compile) out += "*" + severity_and_family(e) + "*\n\n";
    out += body(e, true);
    if (!compile) {
      if (const std::string allow = allow_line(e); !allow.empty()) out += "\n" + wrap(allow, "");
    }
  }
  return out;
}

}  // namespace scenario::tool
