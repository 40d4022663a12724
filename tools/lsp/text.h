// The text of a document as the editor holds it (UTF-8, positions in UTF-16
// code units) and as the compile reads it (Windows-1252 bytes, one byte a
// character), with the conversions between the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::lsp {

// A place in a document as the protocol gives it: line from 0, character in
// UTF-16 code units from 0.
struct Position {
  int line = 0;
  int character = 0;
};

struct Range {
  Position start;
  Position end;
};

// The UTF-8 text in Windows-1252 bytes. A character that code page lacks (or
// a byte that is not UTF-8) becomes '?', and its place is kept in `missing`
// as line and column from 1, as the compile counts them.
struct Windows1252Text {
  std::string bytes;
  struct Missing {
    int line = 0;
    int column = 0;
    uint32_t code_point = 0;
  };
  std::vector<Missing> missing;
};
Windows1252Text to_windows_1252(std::string_view utf8);

// The lines of a text, without their ends (LF, CR LF or a lone CR).
std::vector<std::string_view> split_lines(std::string_view text);

// A document held as UTF-8, edited as the protocol asks.
class Document {
 public:
  Document() = default;
  explicit Document(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  // Byte offset of a protocol position: a character past its line's end
  // means the line's end, a line past the last means the text's end.
  std::size_t offset(Position p) const;
  // Replaces `r` by `replacement`; a range whose end precedes its start is
  // taken with the two swapped.
  void replace(Range r, std::string_view replacement);

 private:
  std::string text_;
};

// The UTF-16 column of the character `index` (from 0, counted in code points)
// of a UTF-8 line; past its end, the line's length.
int utf16_column(std::string_view utf8_line, std::size_t index);

// The comma-separated fields of a line (a field opening with a double quote,
// after blanks, runs to the closing one), each with its start in the line.
struct LineField {
  std::string_view text;
  std::size_t start = 0;
};
std::vector<LineField> fields_of(std::string_view line);

// `s` without the blanks (spaces, tabs) at either end.
std::string_view trimmed(std::string_view s);

}  // namespace scenario::lsp
