// The viewer's socket on Windows: SO_EXCLUSIVEADDRUSE. Windows' SO_REUSEADDR
// would let another program bind the same port and take its connections;
// a port whose connections are still closing is taken without it.
#include "serve_socket.h"

#include <winsock2.h>

namespace scenario::tool {

void set_serving_socket_options(std::uintptr_t socket) {
  const BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

}  // namespace scenario::tool
