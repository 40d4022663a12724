/*
 * Converts scenario texts, read byte by byte as Windows-1252, into UTF-8 and into escaped JSON and
 * XML text. Every byte is first mapped to a code point by code_point, then either escaped or
 * re-encoded with append_utf8. windows_1252_byte goes the other way, from a code point back to its
 * byte, using the same table.
 */
#include "text/escaping.h"

#include <cstdint>
#include <cstdio>

namespace scenario::tool {

namespace {

// Code points of the Windows-1252 bytes 0x80 .. 0x9F; the five bytes that
// code page leaves undefined keep their own value, as the usual converters do.
constexpr uint16_t kHighCodePoints[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three byte forms suffice here because code_point yields at most a 16-bit value; e.g. 0xE9 gives
// 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
void append_utf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

uint32_t code_point(char c) {
  // Cast to unsigned first, since a plain char may be signed and would turn high bytes negative.
  const auto b = static_cast<uint8_t>(c);
  if (b >= 0x80 && b < 0xA0) return kHighCodePoints[b - 0x80];
  return b;
}

}  // namespace

std::optional<char> windows_1252_byte(uint32_t cp) {
  // Bytes outside 0x80..0x9F stand for the code point of the same value, so they come back
  // unchanged.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i) {
    // A code point found at table index i was produced by byte 0x80+i.
    if (kHighCodePoints[i] == cp) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

std::string in_utf8(std::string_view text) {
  std::string out;
  // A lower bound, as each byte yields at least one output byte.
  out.reserve(text.size());
  for (char c : text) append_utf8(&out, code_point(c));
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const uint32_t cp = code_point(c);
    if (cp == '"') {
      out += "\\\"";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 0x20 || cp == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      append_utf8(&out, cp);
    }
  }
  out += '"';
  return out;
}

std::string xml_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    const uint32_t cp = code_point(c);
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Both quote marks are escaped, so the result fits attribute values delimited by either one.
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 allows no control characters but tab, line feed and return.
        if (cp < 0x20 && cp != '\t') {
          out += '?';
        } else {
          append_utf8(&out, cp);
        }
    }
  }
  return out;
}

}  // namespace scenario::tool
