// Paths and system messages between the system's UTF-8 strings and the
// UTF-16 of the Windows API. Windows only.
#pragma once

#include <cstdint>
#include <string>

namespace scenario::windows {

// A path for the wide calls: its bytes read as UTF-8, and each byte that is
// not part of a UTF-8 character as Windows-1252 (the scenario texts' code
// page).
std::wstring wide(const std::string& text);
// UTF-16 as UTF-8.
std::string utf8(const std::wstring& text);
// The system's wording of an error code (GetLastError), without the full
// stop and line end that end it.
std::string error_text(std::uint32_t code);

}  // namespace scenario::windows
