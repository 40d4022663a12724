#include "platform/folder_lock.h"

#include <cstdio>
#include <utility>

#include <windows.h>

#include "platform/windows_text.h"

namespace scenario {

namespace {

// The name of the mutex that stands for `folder`: its volume's serial number
// and its file index there, the same whichever path leads to it. Empty when
// the folder cannot be opened.
std::wstring mutex_name(const std::string& folder) {
  HANDLE dir = ::CreateFileW(windows::wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(dir, &info) != 0;
  ::CloseHandle(dir);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
  wchar_t name[96];
  std::swprintf(name, sizeof name / sizeof name[0], L"scenario-folder-lock-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
  return name;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder, std::ostream* notice) {
  const std::string path = folder.empty() ? "." : folder;
  const std::wstring name = mutex_name(path);
  if (name.empty()) return;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return;
  // A mutex whose holder ended without giving it back (WAIT_ABANDONED) is
  // held now as well: the system drops the lock of a process that ends.
  DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT) {
    if (notice != nullptr) *notice << path << ": another run is writing here; waiting for it\n";
    waited = ::WaitForSingleObject(mutex, INFINITE);
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

void FolderLock::release() noexcept {
  if (handle_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  handle_ = -1;
}

}  // namespace scenario
