// The real file system on POSIX systems.
#include "platform/file_system.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scenario {

namespace {

// ENOENT sets missing, which publish() reads from link() to go on when a target does not exist
// yet.
IoError system_error(const std::string& path, int err) {
  return IoError{path, std::strerror(err), err == ENOENT};
}

}  // namespace

void fail_writes_past_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

ChangeStamp change_stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // Nanoseconds: a stamp of 5 s and 7 ns gives 5000000007, so two saves within one second can
  // still differ.
  return {static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_size)};
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An empty folder name becomes "."; an error opening or stepping ends the loop, keeping any
  // names already read.
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so sorting gives the same list on each run.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<IoError> make_folders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return IoError{folder, ec.message()};
  // Succeeding without an error is not enough: the path must stand as a folder afterwards.
  if (!std::filesystem::is_directory(folder, ec)) return IoError{folder, std::strerror(ENOTDIR)};
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::read(const std::string& path, std::string* data) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return system_error(path, err);
  }
  // Opening a directory read-only succeeds, so it is refused here with EISDIR before any read.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return system_error(path, EISDIR);
  }
  data->clear();
  // The size only reserves room; the loop reads to the end of the file, whatever its size is by
  // then.
  if (st.st_size > 0) data->reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // Interrupted by a signal: the read is tried again.
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return system_error(path, err);
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return std::nullopt;
}

namespace {

// Opens `path` for writing, writes all of `data` and closes it: from byte
// `offset` when given, else truncated first and written in sequence (which
// a pipe or a terminal takes too).
std::optional<IoError> write_whole(const std::string& path, std::optional<uint64_t> offset,
                                   std::string_view data) {
  // Only a whole write truncates; write_at keeps the bytes around its range.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (offset ? 0 : O_TRUNC), 0644);
  if (fd < 0) return system_error(path, errno);
  const char* p = data.data();
  size_t left = data.size();
  auto at = static_cast<off_t>(offset.value_or(0));
  while (left > 0) {
    // A short write is continued from where it stopped: of 10 bytes, 4 written leave 6, which
    // pwrite puts at offset + 4.
    ssize_t n = offset ? ::pwrite(fd, p, left, at) : ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return system_error(path, err);
    }
    p += n;
    at += n;
    left -= static_cast<size_t>(n);
  }
  // Close can report a delayed write failure, so its result counts.
  if (::close(fd) != 0) return system_error(path, errno);
  return std::nullopt;
}

}  // namespace

std::optional<IoError> PosixFileSystem::write(const std::string& path, std::string_view data) {
  return write_whole(path, std::nullopt, data);
}

std::optional<IoError> PosixFileSystem::write_at(const std::string& path, uint64_t offset,
                                                 std::string_view data) {
  return write_whole(path, offset, data);
}

std::optional<IoError> PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // The error names the target, the file the caller knows.
  if (::rename(from.c_str(), to.c_str()) != 0) return system_error(to, errno);
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::remove(const std::string& path) {
  // ENOENT is success, as remove() promises.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return system_error(path, errno);
  return std::nullopt;
}

std::optional<IoError> PosixFileSystem::link(const std::string& from, const std::string& to) {
  // ENOENT here means `from` is absent and sets missing.
  if (::link(from.c_str(), to.c_str()) != 0) return system_error(from, errno);
  return std::nullopt;
}

}  // namespace scenario
