// The language server's descriptors on Windows: the reads and writes go to
// the descriptor's own handle (ReadFile, WriteFile), past the C run time's
// text translation and its locks. A closed pipe reads as the end of the
// input, as on POSIX systems.
#include "lsp/channel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

namespace scenario::lsp {

namespace {

// Largest piece of one ReadFile or WriteFile call.
constexpr std::size_t kPiece = std::size_t{1} << 30;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

void use_standard_streams_as_bytes() {
  ::_setmode(kStandardInput, _O_BINARY);
  ::_setmode(kStandardOutput, _O_BINARY);
}

long long read_some(int fd, char* buffer, std::size_t size) {
  const HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD got = 0;
  if (!::ReadFile(h, buffer, static_cast<DWORD>(std::min(size, kPiece)), &got, nullptr)) {
    const DWORD error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long long>(got);
}

bool write_all(int fd, std::string_view bytes) {
  const HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kPiece)), &put, nullptr) ||
        put == 0) {
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace scenario::lsp
