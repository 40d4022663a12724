// File URIs on Windows: "file:///c:/Users/a/x.txt" (editors also write the
// colon as %3A) is c:/Users/a/x.txt, and "file://server/share/x.txt" is
// //server/share/x.txt. Paths keep the forward slashes the rest of the
// system joins with (Windows takes both); a backslash of a path given
// becomes one in its URI.
#include "lsp/uri_path.h"

namespace scenario::lsp {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "c:" and what follows.
bool starts_with_drive(std::string_view p) { return p.size() >= 2 && is_letter(p[0]) && p[1] == ':'; }

}  // namespace

std::string path_of_uri_path(std::string decoded) {
  if (!decoded.empty() && decoded.front() == '/') {
    if (starts_with_drive(std::string_view(decoded).substr(1))) decoded.erase(0, 1);
    return decoded;
  }
  // A host before the path: a share of that machine.
  return decoded.empty() ? decoded : "//" + decoded;
}

std::string uri_path_of(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.rfind("//", 0) == 0) return p.substr(2);  // //server/share: the host, then the path
  if (starts_with_drive(p)) return "/" + p;
  return p;
}

}  // namespace scenario::lsp
