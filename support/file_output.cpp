#include "support/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace garagegen {

namespace {

// The named temporary file being written, if any; empty otherwise. A fixed buffer, so
// that a signal handler can read it.
char pending_temporary[PATH_MAX + 1];

// Writes all of bytes to fd, going on after interruptions and partial writes.
bool write_all(int fd, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress and no error: give up rather than spin
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool fail(std::string* reason, int error) {
  if (reason) *reason = std::strerror(error);
  return false;
}

// Opens path itself (following links) and writes the bytes into it: the way for devices,
// pipes and dangling links, where a rename would put a regular file in their place.
bool write_directly(const std::string& path, std::span<const uint8_t> bytes, std::string* reason) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(reason, errno);
  if (!write_all(fd, bytes)) {
    int error = errno;
    close(fd);
    return fail(reason, error);
  }
  if (close(fd) != 0) return fail(reason, errno);
  return true;
}

// Splits a path into its directory (with a trailing '/', or empty for the current
// directory) and its last component.
void split_path(const std::string& path, std::string* directory, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory->clear();
    *name = path;
  } else {
    *directory = path.substr(0, slash + 1);
    *name = path.substr(slash + 1);
  }
}

// Creates a fresh temporary file beside target (same directory, so that rename stays
// within one file system). Returns its descriptor and name, or -1 with errno set.
int create_temporary(const std::string& target, std::string* temp_path) {
  std::string directory, name;
  split_path(target, &directory, &name);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = directory + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // Mode 0666 so that the umask decides, as for a plain create.
    int fd = open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 && temp_path->size() <= PATH_MAX) std::memcpy(pending_temporary, temp_path->c_str(), temp_path->size() + 1);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the temporary file completely and durably, then renames it over target.
bool write_and_rename(int fd, const std::string& temp_path, const std::string& target,
                      std::span<const uint8_t> bytes, const struct stat* existing, std::string* reason) {
  bool ok = true;
  int error = 0;
  if (existing && fchmod(fd, existing->st_mode & 07777) != 0) ok = false, error = errno;
  if (ok && !write_all(fd, bytes)) ok = false, error = errno;
  if (ok && fsync(fd) != 0) ok = false, error = errno;
  if (close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && rename(temp_path.c_str(), target.c_str()) != 0) ok = false, error = errno;
  if (!ok) unlink(temp_path.c_str());
  pending_temporary[0] = '\0';
  if (!ok) return fail(reason, error);
  // Make the rename itself durable; a directory that cannot be synced does not undo it.
  std::string directory, name;
  split_path(target, &directory, &name);
  int dir_fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

}  // namespace

void remove_temporary_files() {
  if (pending_temporary[0] != '\0') unlink(pending_temporary);
  pending_temporary[0] = '\0';
}

bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* reason) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return fail(reason, errno);
    struct stat link;
    if (lstat(path.c_str(), &link) == 0) return write_directly(path, bytes, reason);  // dangling link
    std::string temp_path;
    int fd = create_temporary(path, &temp_path);
    if (fd < 0) return fail(reason, errno);
    return write_and_rename(fd, temp_path, path, bytes, nullptr, reason);
  }
  if (!S_ISREG(target.st_mode)) return write_directly(path, bytes, reason);
  // A file that its owner may not write is refused, as opening it for writing would be,
  // even though a rename over it would succeed.
  if (access(path.c_str(), W_OK) != 0) return fail(reason, errno);

  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return fail(reason, errno);
  std::string real_path = resolved;
  std::free(resolved);
  std::string temp_path;
  int fd = create_temporary(real_path, &temp_path);
  if (fd < 0) {
    // A directory that refuses new files for want of permission still lets a writable
    // file in it be rewritten in place; any other refusal (space, quota) is reported.
    if (errno == EACCES || errno == EPERM) return write_directly(path, bytes, reason);
    return fail(reason, errno);
  }
  return write_and_rename(fd, temp_path, real_path, bytes, &target, reason);
}

}  // namespace garagegen
