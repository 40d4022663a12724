#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/file_system.h"
#include "platform/windows_text.h"

namespace scenario {

std::optional<std::string> program_folder() {
  // The module's path may be longer than MAX_PATH: grow until it fits.
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return std::nullopt;
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  const size_t slash = exe.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  // A program in a drive's root: the folder is "C:\".
  std::wstring folder = exe.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return windows::utf8(folder);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(windows::utf8(wide[i]));
  ::LocalFree(wide);
  return out;
}

void fail_writes_past_size_limit() {
  // Windows has no file-size limit that ends a process; the program's bytes
  // go to standard output and standard error as they are.
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
}

}  // namespace scenario
