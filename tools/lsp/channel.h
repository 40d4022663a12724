// The bytes the language server reads and writes on its descriptors, one
// implementation per system (channel_posix.cc, channel_windows.cc).
#pragma once

#include <cstddef>
#include <string_view>

namespace scenario::lsp {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// Standard input and output carry the bytes as they are. On Windows the C
// run time would otherwise read "\r\n" as "\n" and write "\n" as "\r\n",
// and the lengths in the message headers would no longer match.
void use_standard_streams_as_bytes();

// Reads at most `size` bytes of `fd` into `buffer`, waiting for at least
// one: how many were read, 0 at the end of the input, -1 on a failure.
long long read_some(int fd, char* buffer, std::size_t size);

// Writes all of `bytes` to `fd`; false when that failed (the editor went).
bool write_all(int fd, std::string_view bytes);

}  // namespace scenario::lsp
