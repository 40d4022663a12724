/*
 * Takes the folder lock with flock on a descriptor of the folder itself, kept in handle_ until
 * release() closes it; the move operations hand the descriptor over and leave -1 behind, so only
 * one object closes it.
 */
#include "platform/folder_lock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scenario {

FolderLock::FolderLock(const std::string& folder, std::ostream* notice) {
  const std::string path = folder.empty() ? "." : folder;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Trying without blocking first sends the notice only when another run holds the lock; any other
  // error leaves the run unlocked.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return;
    }
    if (notice != nullptr) *notice << path << ": another run is writing here; waiting for it\n";
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      ::close(fd);
      return;
    }
  }
  handle_ = fd;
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
  // Closing the only descriptor of the open folder drops the lock.
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace scenario
