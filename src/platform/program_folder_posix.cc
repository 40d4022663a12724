/*
 * Finds the running program's folder by reading the /proc/self/exe link, and copies the
 * command-line arguments exactly as given.
 */
#include <climits>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/file_system.h"

namespace scenario {

std::optional<std::string> program_folder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the n bytes it returns.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  std::string exe(buffer, static_cast<size_t>(n));
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace scenario
