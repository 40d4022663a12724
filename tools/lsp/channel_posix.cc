// The language server's descriptors on POSIX systems: plain read and write,
// each retried when a signal interrupts it.
#include "lsp/channel.h"

#include <unistd.h>

#include <cerrno>

namespace scenario::lsp {

void use_standard_streams_as_bytes() {}

long long read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace scenario::lsp
