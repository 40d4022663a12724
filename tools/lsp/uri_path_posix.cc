// File URIs on POSIX systems: "file:///home/a/x.txt" is /home/a/x.txt.
#include "lsp/uri_path.h"

namespace scenario::lsp {

std::string path_of_uri_path(std::string decoded) { return decoded; }

std::string uri_path_of(std::string_view path) { return std::string(path); }

}  // namespace scenario::lsp
