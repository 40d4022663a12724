// Quick fixes: for a diagnostic that has one, the edit of its source file
// that resolves it. The editor offers them as code actions; `scenario-tool
// check --fix` applies them to the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"

namespace scenario::lsp {

// Replaces `length` bytes at `column` (from 0) of line `line` (from 1) of a
// Windows-1252 text by `text`.
struct LineEdit {
  int line = 0;
  int column = 0;
  int length = 0;
  std::string text;
};

struct Fix {
  std::string title;  // "Write 'velocita'"
  std::string file;   // the diagnostic's file
  LineEdit edit;
};

// The fix of `d`, computed from its file's text as it is now (Windows-1252,
// split into lines): the diagnostic gives the place, the code and what the
// compile knew (a did-you-mean, a field's range); the values come from the
// text. Nothing when the problem has no fix or the text no longer shows it.
std::optional<Fix> fix_for(const Diagnostic& d, const std::vector<std::string_view>& lines);
std::optional<Fix> fix_for(const Diagnostic& d, std::string_view file_text);

// Applies edits to a text: those that overlap an earlier one (in the order
// given), and those that would leave the text as it is, are left out.
// Returns how many were applied.
int apply_edits(std::string& text, const std::vector<LineEdit>& edits);

}  // namespace scenario::lsp
