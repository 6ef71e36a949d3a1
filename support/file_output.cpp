#include "support/file_output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace garagegen {

namespace {

// The named temporary file being written, if any; empty otherwise. A fixed buffer, so
// that a signal handler can read it.
char pending_temporary[PATH_MAX + 1];

// The signals that end a program and after which no temporary file may stay.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool fail(std::string* reason, int error) {
  if (reason) *reason = std::strerror(error);
  return false;
}

}  // namespace

bool write_whole(int fd, std::span<const uint8_t> bytes) {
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

namespace {

// Writes all of the output to fd from its position; false with errno set.
bool write_output(int fd, const OutputBytes& bytes) { return bytes.write(bytes.context, fd); }

// Removes the pending temporary file, then lets the signal end the program as it would
// have without the handler.
void remove_temporary_and_die(int signal_number) {
  remove_temporary_files();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// While a named temporary file exists, the ending signals remove it first. Signals the
// program ignores stay ignored.
struct EndingSignalHandlers {
  struct sigaction old[3];
  bool installed[3] = {false, false, false};
};

void install_ending_handlers(EndingSignalHandlers& handlers) {
  for (int i = 0; i < 3; ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_temporary_and_die;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    if (sigaction(kEndingSignals[i], nullptr, &handlers.old[i]) != 0) continue;
    if (handlers.old[i].sa_handler == SIG_IGN) continue;
    handlers.installed[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void restore_ending_handlers(const EndingSignalHandlers& handlers) {
  for (int i = 0; i < 3; ++i) {
    if (handlers.installed[i]) sigaction(kEndingSignals[i], &handlers.old[i], nullptr);
  }
}

// The folder of path (with its trailing '/', "./" for a bare name) and its last component.
void split_path(const std::string& path, std::string* directory, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *directory = "./";
    *name = path;
  } else {
    *directory = path.substr(0, slash + 1);
    *name = path.substr(slash + 1);
  }
}

// A fresh temporary name ".<program>-XXXXXX": short whatever the target's name, so that
// every name the system accepts for the target can be written, and within the system's
// limit whatever the program's own name.
std::string temporary_name() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random_bytes[6];
  if (getrandom(random_bytes, sizeof random_bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random_bytes)) {
    // No random source: the clock and the process tell runs apart well enough, and
    // O_EXCL or linkat's refusal of an existing name catches the rest.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid());
    for (unsigned char& byte : random_bytes) byte = static_cast<unsigned char>(mixed >>= 8);
  }
  // A program file may have a name of any length: the name keeps as much of it as
  // leaves room for the dot, the dash and the six letters.
  const std::string_view program(program_invocation_short_name);
  std::string name(1, '.');
  name.append(program.substr(0, NAME_MAX - 8));
  name += '-';
  for (unsigned char byte : random_bytes) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

void remember_temporary(const std::string& directory, const std::string& name) {
  const std::string full = directory + name;
  if (full.size() <= PATH_MAX) std::memcpy(pending_temporary, full.c_str(), full.size() + 1);
}

// Blocks the ending signals while a temporary name comes into being and is remembered,
// so that no signal falls between the two.
struct BlockedEndingSignals {
  sigset_t previous;
  BlockedEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &previous);
  }
  ~BlockedEndingSignals() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// Makes a new file under a fresh temporary name in dir_fd and remembers it. Returns its
// descriptor, or -1 with errno set.
int create_named_temporary(int dir_fd, const std::string& directory, std::string* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = temporary_name();
    BlockedEndingSignals blocked;
    // Mode 0666 so that the umask decides, as for a plain create.
    const int fd = openat(dir_fd, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) remember_temporary(directory, *temp);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the complete unnamed file fd a fresh temporary name in dir_fd and remembers it,
// through /proc, which needs no privilege. Returns false with errno set.
bool name_unnamed_file(int fd, int dir_fd, const std::string& directory, std::string* temp) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = temporary_name();
    BlockedEndingSignals blocked;
    if (linkat(AT_FDCWD, proc_path, dir_fd, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) {
      remember_temporary(directory, *temp);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Gives the new file the old one's owner and group where the system lets us (root, or a
// group we belong to), then its mode (after the owner: a change of owner clears set-id
// bits).
void copy_owner_and_mode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not root: the old group may still be given by a member of it; otherwise the
    // writer's own user and group stay.
    const int group_given = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)group_given;
  }
  fchmod(fd, old.st_mode & 07777);
}

// Gives the new, empty file fd its whole size at once (fallocate), so that the file system
// finds room for it in one go instead of block by block as the writes and the sync reach
// it: on ext4 that makes the writes and the sync of a map a few milliseconds cheaper.
// Only a help: where the file system refuses it (no support, a full disk, a size limit),
// the writes go on as they would without it and meet the same limits.
void reserve_whole_size(int fd, uint64_t size) {
  if (size == 0 || size > static_cast<uint64_t>(INT64_MAX)) return;
  const int reserved = fallocate(fd, 0, 0, static_cast<off_t>(size));
  (void)reserved;
}

// How a file came to be ready in the target's folder.
enum class Prepared {
  kNamed,              // written and durable, under the temporary name *temp
  kFolderRefusesFiles, // the folder lets no new file be made (permission)
  kFailed,             // *error holds why
};

// Writes bytes into a new file in the folder dir_fd (directory is its path, for the
// pending name) and gives it a temporary name. Where the file system allows it, the file
// is made without a name (O_TMPFILE) and named only when complete, so that a kill while
// it is written leaves nothing; elsewhere it is made under its temporary name, which the
// ending signals remove.
Prepared prepare_new_file(int dir_fd, const std::string& directory, const OutputBytes& bytes,
                          const struct stat* old, bool allow_unnamed, std::string* temp, int* error) {
  // Mode 0666 so that the umask decides, as for a plain create.
  int fd = allow_unnamed ? openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  const bool unnamed = fd >= 0;
  if (!unnamed && allow_unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    *error = errno;
    return errno == EACCES || errno == EPERM ? Prepared::kFolderRefusesFiles : Prepared::kFailed;
  }
  if (!unnamed) {
    fd = create_named_temporary(dir_fd, directory, temp);
    if (fd < 0) {
      *error = errno;
      return errno == EACCES || errno == EPERM ? Prepared::kFolderRefusesFiles : Prepared::kFailed;
    }
  }
  bool ok = true;
  if (old) copy_owner_and_mode(fd, *old);
  reserve_whole_size(fd, bytes.size);
  if (!write_output(fd, bytes) || fsync(fd) != 0) ok = false, *error = errno;
  bool no_proc = false;
  bool named = !unnamed;
  if (ok && unnamed) {
    named = name_unnamed_file(fd, dir_fd, directory, temp);
    if (!named) {
      ok = false;
      *error = errno;
      no_proc = errno == ENOENT;  // /proc is not mounted: a named file will do
    }
  }
  if (close(fd) != 0 && ok) ok = false, *error = errno;
  if (!ok) {
    if (named) unlinkat(dir_fd, temp->c_str(), 0);
    pending_temporary[0] = '\0';
    if (no_proc) return prepare_new_file(dir_fd, directory, bytes, old, false, temp, error);
    return Prepared::kFailed;
  }
  return Prepared::kNamed;
}

// Takes an exclusive lock on the open file fd, waiting for it at most about a minute.
void take_rewrite_lock(int fd) {
  constexpr int kTries = 6000;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    const struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// Rewrites the existing regular file at path in place: the way left when its folder
// refuses new files or a rename over it. The new size is reserved, and checked against
// the file-size limit, before the first old byte is touched, so that a full disk, a quota
// or a limit leaves the old file as it was; the ending signals wait until the rewrite is
// done, and so does another run rewriting it. Only a SIGKILL, a crash or a power cut
// during the rewrite can leave a mix of old and new bytes.
bool rewrite_in_place(const std::string& path, const OutputBytes& bytes, std::string* reason) {
  // Neither O_CREAT nor O_TRUNC: a system with fs.protected_regular refuses those on
  // another user's file in a sticky folder, and nothing may be cut before the reservation.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(reason, errno);
  // Another run rewriting the same file waits until this one is done (and this one for
  // it): two rewrites at once would leave one's bytes with the tail of the longer, which
  // cuts the file after the other has written. A rewrite takes a moment, so a lock held
  // for a minute is some other program's, which is not waited for any longer; nor is a
  // file system without locks. The lock ends with the descriptor.
  take_rewrite_lock(fd);
  // A file-size limit is no matter for the reservation, which keeps the size: the write
  // would stop at the limit with the file half new and half old. A file longer than the
  // limit is refused before any byte is touched, with the reason the write would give.
  struct rlimit size_limit;
  if (getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY &&
      bytes.size > size_limit.rlim_cur) {
    close(fd);
    return fail(reason, EFBIG);
  }
  if (bytes.size != 0) {
    const int reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size));
    if (reserved != 0) {
      const int error = errno;
      close(fd);
      return fail(reason, error);
    }
  }
  int error = 0;
  {
    BlockedEndingSignals blocked;
    if (!write_output(fd, bytes) || fsync(fd) != 0 || ftruncate(fd, static_cast<off_t>(bytes.size)) != 0 ||
        fsync(fd) != 0) {
      error = errno;
    }
    if (close(fd) != 0 && error == 0) error = errno;
  }
  return error == 0 ? true : fail(reason, error);
}

// Makes the rename itself durable; a folder that cannot be synced does not undo it.
void sync_folder(int dir_fd) {
  const int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Replaces (or makes) the regular file target, a real path with no links in its last
// component; old is the existing file's status, or null for a new file.
bool replace_file(const std::string& target, const OutputBytes& bytes, const struct stat* old,
                  std::string* reason) {
  std::string directory, name;
  split_path(target, &directory, &name);
  const int dir_fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail(reason, errno);
  EndingSignalHandlers handlers;
  install_ending_handlers(handlers);
  std::string temp;
  int error = 0;
  const Prepared prepared = prepare_new_file(dir_fd, directory, bytes, old, true, &temp, &error);
  bool in_place = prepared == Prepared::kFolderRefusesFiles && old != nullptr;
  bool ok = false;
  if (prepared == Prepared::kNamed) {
    if (renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) == 0) {
      ok = true;
    } else {
      error = errno;
      // A sticky folder lets us write another user's file but not rename over it.
      in_place = old != nullptr && (error == EPERM || error == EACCES);
    }
    if (!ok) unlinkat(dir_fd, temp.c_str(), 0);
    pending_temporary[0] = '\0';
  }
  restore_ending_handlers(handlers);
  if (ok) sync_folder(dir_fd);
  close(dir_fd);
  if (ok) return true;
  if (in_place) return rewrite_in_place(target, bytes, reason);
  return fail(reason, error);
}

// A target that is not a regular file (a device, a named pipe): written as it is,
// opened without waiting (a pipe without a reader fails at once with ENXIO) and then
// switched to blocking writes, so a reader takes the whole output.
bool write_to_special_file(const std::string& path, const OutputBytes& bytes, std::string* reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(reason, errno);
  const int flags = fcntl(fd, F_GETFL);
  int error = 0;
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !write_output(fd, bytes)) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? true : fail(reason, error);
}

}  // namespace

ReplacedFile open_replaced_file(const std::string& path) {
  ReplacedFile file;
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return file;
  // Without waiting, in case the path has become a pipe since.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return file;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return file;
  }
  file.fd = fd;
  file.size = static_cast<uint64_t>(status.st_size);
  return file;
}

void drop_cached_range(const ReplacedFile& file, uint64_t offset, uint64_t length) {
  if (file.fd < 0 || offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX)) return;
  const int advised =
      posix_fadvise(file.fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
  (void)advised;
}

void close_replaced_file(ReplacedFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

void remove_temporary_files() {
  if (pending_temporary[0] != '\0') unlink(pending_temporary);
  pending_temporary[0] = '\0';
}

namespace {

bool write_span(void* context, int fd) {
  return write_whole(fd, *static_cast<const std::span<const uint8_t>*>(context));
}

}  // namespace

bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* reason) {
  OutputBytes output{bytes.size(), write_span, &bytes};
  return write_file_atomically(path, output, reason);
}

bool write_file_atomically(const std::string& path, const OutputBytes& bytes, std::string* reason) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return fail(reason, errno);
    struct stat link;
    if (lstat(path.c_str(), &link) == 0) {
      // A dangling link: the file it names is made, the link stays a link.
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0) return fail(reason, errno);
      int error = 0;
      if (!write_output(fd, bytes) || fsync(fd) != 0) error = errno;
      if (close(fd) != 0 && error == 0) error = errno;
      return error == 0 ? true : fail(reason, error);
    }
    return replace_file(path, bytes, nullptr, reason);
  }
  if (!S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) return fail(reason, EISDIR);
    return write_to_special_file(path, bytes, reason);
  }
  // A file that its owner may not write is refused, as opening it for writing would be,
  // even though a rename over it would succeed.
  if (access(path.c_str(), W_OK) != 0) return fail(reason, errno);
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return fail(reason, errno);
  const std::string real_path = resolved;
  std::free(resolved);
  return replace_file(real_path, bytes, &target, reason);
}

}  // namespace garagegen
