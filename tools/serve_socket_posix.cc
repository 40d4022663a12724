// The viewer's socket on POSIX systems: SO_REUSEADDR alone. SO_REUSEPORT
// would let a second server bind a port that is taken, and share its
// connections with the first.
#include "serve_socket.h"

#include <sys/socket.h>

namespace scenario::tool {

void set_serving_socket_options(std::uintptr_t socket) {
  const int yes = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace scenario::tool
