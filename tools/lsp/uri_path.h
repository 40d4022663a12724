// The paths of file URIs, one implementation per system (uri_path_posix.cc,
// uri_path_windows.cc). The percent coding is the server's (server.cc);
// these take and give the path part as plain text.
#pragma once

#include <string>
#include <string_view>

namespace scenario::lsp {

// The path that the part of a file URI after "file://" names, decoded.
std::string path_of_uri_path(std::string decoded);

// The part after "file://" of the URI of `path`, not yet encoded.
std::string uri_path_of(std::string_view path);

}  // namespace scenario::lsp
