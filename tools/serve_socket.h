// The listening socket of the viewer's server (view --serve), one
// implementation per system (serve_socket_posix.cc, serve_socket_windows.cc).
#pragma once

#include <cstdint>

namespace scenario::tool {

// Sets the options of the server's socket before it binds: a port another
// server already listens on is refused (the bind fails and the command says
// so), while a port whose last connections are still closing is taken.
void set_serving_socket_options(std::uintptr_t socket);

}  // namespace scenario::tool
