/*
 * Converts between the editor's UTF-8 text and the compile's one-byte code page, and maps protocol
 * positions to byte offsets. One shared decoder reads a character at a time. An invalid byte
 * counts as a one-byte character, so the Windows-1252 conversion, the UTF-16 column count and
 * Document::offset agree on where characters fall. LF, CR LF and a lone CR are each a single line
 * end in every routine that counts lines.
 */
#include "lsp/text.h"

#include <algorithm>
#include <optional>

#include "text/escaping.h"

namespace scenario::lsp {

using tool::in_utf8;
using tool::windows_1252_byte;

namespace {

// Decodes one UTF-8 character at text[i]; its length in `used` (1 for a byte
// that starts no valid character, decoded then as nothing).
std::optional<uint32_t> decode(std::string_view text, std::size_t i, std::size_t& used) {
  // Callers keep i below text.size(); only the continuation bytes are bounds-checked below.
  const auto b0 = static_cast<uint8_t>(text[i]);
  used = 1;
  if (b0 < 0x80) return b0;
  int extra = 0;
  uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return std::nullopt;
  }
  // The last continuation byte sits at i + extra, so it must lie inside the text; a sequence cut
  // short at the end is one invalid byte.
  if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point.
  static constexpr uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  // Example: bytes C0 80 decode to 0 with extra 1, below least[1] = 0x80, so the pair is rejected
  // as overlong and only C0 is consumed.
  if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  used = static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

Windows1252Text to_windows_1252(std::string_view utf8) {
  Windows1252Text out;
  out.bytes.reserve(utf8.size());
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    const char plain = utf8[i];
    // ASCII is copied byte for byte, except CR and LF, which take the general path so the line
    // count below sees them.
    if (static_cast<unsigned char>(plain) < 0x80 && plain != '\n' && plain != '\r') {
      out.bytes.push_back(plain);
      ++column;
      ++i;
      continue;
    }
    std::size_t used = 1;
    const std::optional<uint32_t> cp = decode(utf8, i, used);
    const std::optional<char> byte = cp ? windows_1252_byte(*cp) : std::nullopt;
    if (byte) {
      out.bytes.push_back(*byte);
    } else {
      out.bytes.push_back('?');
      // An invalid byte has no code point, so its raw byte value is recorded in its place.
      out.missing.push_back({line, column, cp.value_or(static_cast<uint8_t>(utf8[i]))});
    }
    const char c = utf8[i];
    i += used;
    // A CR directly followed by LF does not end the line; the LF does on the next step, so CR LF
    // advances the line once.
    if (c == '\n' || (c == '\r' && (i >= utf8.size() || utf8[i] != '\n'))) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is skipped as one end. A text ending in a line end yields a final empty line, and an
      // empty text yields one empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

int utf16_column(std::string_view line, std::size_t index) {
  int units = 0;
  std::size_t i = 0;
  for (std::size_t n = 0; n < index && i < line.size(); ++n) {
    std::size_t used = 1;
    const std::optional<uint32_t> cp = decode(line, i, used);
    // A code point above 0xFFFF takes a surrogate pair, two units; an invalid byte counts as one.
    units += (cp && *cp > 0xFFFF) ? 2 : 1;
    i += used;
  }
  return units;
}

std::size_t Document::offset(Position p) const {
  if (p.line < 0) return 0;
  std::size_t i = 0;
  for (int l = 0; l < p.line; ++l) {
    while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r') ++i;
    // The text ran out before line p.line began, so the position is clamped to the text's end.
    if (i >= text_.size()) return text_.size();
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    ++i;
  }
  int units = 0;
  // Stops at the line end or once units reaches p.character. A character inside a surrogate pair,
  // such as 1 before an emoji, lands after the whole pair; a negative character gives the line's
  // start.
  while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r' && units < p.character) {
    std::size_t used = 1;
    const std::optional<uint32_t> cp = decode(text_, i, used);
    units += (cp && *cp > 0xFFFF) ? 2 : 1;
    i += used;
  }
  return i;
}

void Document::replace(Range r, std::string_view replacement) {
  std::size_t a = offset(r.start);
  std::size_t b = offset(r.end);
  if (b < a) std::swap(a, b);
  text_.replace(a, b - a, replacement);
}

std::vector<LineField> fields_of(std::string_view line) {
  std::vector<LineField> fields;
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    std::size_t j = i;
    while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
    if (j < line.size() && line[j] == '"') {
      const std::size_t close = line.find('"', j + 1);
      // An unterminated quote runs to the line's end, and commas inside quotes do not split the
      // field.
      j = close == std::string_view::npos ? line.size() : close + 1;
    }
    const std::size_t comma = line.find(',', j);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    // The field keeps its blanks and quotes for the caller to trim; an empty line gives one empty
    // field at 0.
    fields.push_back({line.substr(start, end - start), start});
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return fields;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace scenario::lsp
