// The real file system on Windows, through the wide (UTF-16) calls.
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/windows_text.h"

namespace scenario {

namespace {

using windows::wide;

IoError system_error(const std::string& path, DWORD err) {
  return IoError{path, windows::error_text(err), err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND};
}

IoError last_error(const std::string& path) { return system_error(path, ::GetLastError()); }

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes it now; false when closing failed (the last writes may be lost).
  bool close() {
    const bool closed = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

// Every call takes at most this many bytes at once (a DWORD count).
constexpr size_t kChunk = size_t{1} << 30;

bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens `path` for writing, writes all of `data` and closes it: from byte
// `offset` when given (bytes never written read as zeros), else created
// anew or truncated first.
std::optional<IoError> write_whole(const std::string& path, std::optional<uint64_t> offset,
                                   std::string_view data) {
  Handle file(::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            offset ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return last_error(path);
  const char* p = data.data();
  size_t left = data.size();
  uint64_t at = offset.value_or(0);
  while (left > 0) {
    const DWORD size = static_cast<DWORD>(left < kChunk ? left : kChunk);
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(at);
    place.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD written = 0;
    // Without an offset the file was just emptied: writing at `at` writes
    // it in sequence.
    if (!::WriteFile(file.get(), p, size, &written, &place)) return last_error(path);
    if (written == 0) return system_error(path, ERROR_WRITE_FAULT);
    p += written;
    at += written;
    left -= written;
  }
  if (!file.close()) return last_error(path);
  return std::nullopt;
}

}  // namespace

// No file-size limit ends a process here; see program_folder_windows.cc for
// what a program's start does instead.

std::optional<IoError> PosixFileSystem::read(const std::string& path, std::string* data) {
  const std::wstring name = wide(path);
  if (is_folder(name)) return IoError{path, "Is a folder", false};
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return last_error(path);
  data->clear();
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    data->reserve(static_cast<size_t>(size.QuadPart));
  }
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return last_error(path);
    if (n == 0) break;
    data->append(buffer, n);
  }
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::write(const std::string& path, std::string_view data) {
  return write_whole(path, std::nullopt, data);
}

std::optional<IoError> PosixFileSystem::write_at(const std::string& path, uint64_t offset,
                                                 std::string_view data) {
  return write_whole(path, offset, data);
}

std::optional<IoError> PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // Replaces `to` in one step, as rename() does on POSIX, and only returns
  // once the move is on the disk.
  if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return last_error(to);
  }
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::remove(const std::string& path) {
  if (!::DeleteFileW(wide(path).c_str())) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return system_error(path, err);
  }
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::link(const std::string& from, const std::string& to) {
  const std::wstring source = wide(from), name = wide(to);
  if (::CreateHardLinkW(name.c_str(), source.c_str(), nullptr)) return std::nullopt;
  const DWORD err = ::GetLastError();
  // A volume without hard links (FAT, exFAT): a copy keeps the content as
  // well when `from` is replaced.
  if ((err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION) &&
      ::CopyFileW(source.c_str(), name.c_str(), TRUE)) {
    return std::nullopt;
  }
  return system_error(from, err);
}

ChangeStamp change_stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) return {};
  // Hundreds of nanoseconds since 1601.
  const auto time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
  const auto size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return {static_cast<int64_t>(time), static_cast<int64_t>(size)};
}

// Through the wide paths, so that a folder named with letters beyond ASCII
// is found and its names come back whole.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path where(folder.empty() ? std::wstring(L".") : wide(folder));
  for (std::filesystem::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(windows::utf8(it->path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<IoError> make_folders(const std::string& folder) {
  const std::filesystem::path where(wide(folder));
  std::error_code ec;
  std::filesystem::create_directories(where, ec);
  if (ec) return IoError{folder, ec.message()};
  if (!std::filesystem::is_directory(where, ec)) return system_error(folder, ERROR_DIRECTORY);
  return std::nullopt;
}

}  // namespace scenario
