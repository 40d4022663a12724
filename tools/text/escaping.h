// Scenario texts are 8-bit Windows-1252 bytes; the tools show them as UTF-8
// and write them into JSON and SVG/HTML. These three conversions are all the
// drawing, the crew documents, the diff and the command line share of text
// handling, so they live apart from the command-line helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scenario::tool {

// The bytes of a scenario text, read as Windows-1252, in UTF-8.
std::string in_utf8(std::string_view text);
// The Windows-1252 byte of a code point; nothing when that code page has
// no character for it.
std::optional<char> windows_1252_byte(uint32_t cp);
// A JSON string literal (quotes included) of a scenario text.
std::string json_string(std::string_view text);
// A scenario text made safe for XML character data and attribute values.
std::string xml_text(std::string_view text);

}  // namespace scenario::tool
