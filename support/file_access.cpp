#include "support/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

#include "support/allocation.h"

namespace garagegen {

namespace {

// A result never holds more paths than a signed 32-bit count can give.
constexpr size_t kMaxListedPaths = static_cast<size_t>(std::numeric_limits<int32_t>::max());

struct DirectoryEntry {
  std::string name;
  bool is_directory = false;
};

// The directory name relative to at_fd. O_NONBLOCK so that, should the entry have been
// replaced by a named pipe since it was looked at, opening it can never wait.
DIR* open_directory(int at_fd, const char* name) {
  const int fd = openat(at_fd, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) close(fd);
  return dir;
}

// Every entry of the directory, sorted bytewise by name: the order in which readdir
// delivers names differs between file systems, and a map must come out the same on every
// machine that holds the same files.
// *error is set to the system's error when the listing breaks off (0 when it is complete).
std::vector<DirectoryEntry> read_sorted_entries(DIR* dir, int* error) {
  std::vector<DirectoryEntry> entries;
  const int fd = dirfd(dir);
  *error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      *error = errno;
      break;
    }
    DirectoryEntry item;
    item.name = entry->d_name;
    if (entry->d_type == DT_DIR) {
      item.is_directory = true;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // A link counts as what it points to; a dangling one stays a file, so that its load
      // fails and is reported like any unreadable file.
      struct stat target;
      item.is_directory = fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    entries.push_back(std::move(item));
  }
  // std::string compares through char_traits<char>, which orders bytes as unsigned values,
  // the order memcmp gives.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

// The prefix of the paths composed under the folder path, whose '\' are already '/'.
std::string directory_prefix(std::string_view path) {
  std::string prefix(path);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return prefix;
}

std::string compose_path(const std::string& prefix, const std::string& name) {
  std::string composed = prefix + name;
  if (composed.size() >= 2 && composed[0] == '.' && composed[1] == '/') composed.erase(0, 2);
  return composed;
}

bool is_listed(const DirectoryEntry& entry, bool want_directories, std::optional<std::string_view> masks) {
  if (entry.is_directory != want_directories) return false;
  if (entry.is_directory && !entry.name.empty() && entry.name[0] == '.') return false;
  return !masks || wildcard_match(*masks, entry.name);
}

// The name of the directory to open for a folder path whose '\' are already '/'.
std::string opened_name(const std::string& path) { return path.empty() ? "." : path; }

struct TreeWalk {
  std::string_view masks;
  std::vector<std::string> result;
  std::set<std::pair<dev_t, ino_t>> entered;
  std::vector<SearchFailure>* failures;
};

void note_failure(TreeWalk& walk, const std::string& path, int error) {
  if (walk.failures) walk.failures->push_back({path, std::strerror(error)});
}

// Subdirectories are opened relative to their parent's descriptor, so a path of any
// length is followed in full; the composed path is only text.
void visit_directory(TreeWalk& walk, int at_fd, const char* name, const std::string& path, bool top) {
  if (walk.result.size() >= kMaxListedPaths) return;
  DIR* dir = open_directory(at_fd, name);
  if (dir == nullptr) {
    if (!(top && errno == ENOENT)) note_failure(walk, path, errno);
    return;
  }
  struct stat self;
  if (fstat(dirfd(dir), &self) != 0) {
    note_failure(walk, path, errno);
    closedir(dir);
    return;
  }
  if (!walk.entered.insert({self.st_dev, self.st_ino}).second) {
    closedir(dir);
    return;
  }
  const std::string prefix = directory_prefix(path);
  int error = 0;
  const std::vector<DirectoryEntry> entries = read_sorted_entries(dir, &error);
  if (error != 0) note_failure(walk, path, error);
  for (const DirectoryEntry& entry : entries) {
    if (walk.result.size() >= kMaxListedPaths) break;
    if (is_listed(entry, false, walk.masks)) walk.result.push_back(compose_path(prefix, entry.name));
  }
  for (const DirectoryEntry& entry : entries) {
    if (walk.result.size() >= kMaxListedPaths) break;
    if (is_listed(entry, true, std::nullopt)) {
      visit_directory(walk, dirfd(dir), entry.name.c_str(), compose_path(prefix, entry.name), false);
    }
  }
  closedir(dir);
}

char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether segment (no '*' in it) matches name at pos. REQUIRES: pos + segment.size() <= name.size().
bool segment_matches_at(std::string_view segment, std::string_view name, size_t pos) {
  for (size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '?' && fold_case(segment[i]) != fold_case(name[pos + i])) return false;
  }
  return true;
}

bool mask_matches(std::string_view mask, std::string_view name) {
  const size_t first_star = mask.find('*');
  if (first_star == std::string_view::npos) {
    return mask.size() == name.size() && segment_matches_at(mask, name, 0);
  }
  const std::string_view head = mask.substr(0, first_star);
  if (name.size() < head.size() || !segment_matches_at(head, name, 0)) return false;
  size_t pos = head.size();
  std::string_view rest = mask.substr(first_star);
  for (;;) {
    const size_t segment_start = rest.find_first_not_of('*');
    if (segment_start == std::string_view::npos) return true;
    rest.remove_prefix(segment_start);
    const size_t segment_end = rest.find('*');
    if (segment_end == std::string_view::npos) {
      // The last segment ends the mask, so it must cover the end of the name.
      if (name.size() - pos < rest.size()) return false;
      return segment_matches_at(rest, name, name.size() - rest.size());
    }
    const std::string_view segment = rest.substr(0, segment_end);
    bool found = false;
    for (size_t at = pos; at + segment.size() <= name.size(); ++at) {
      if (segment_matches_at(segment, name, at)) {
        pos = at + segment.size();
        found = true;
        break;
      }
    }
    if (!found) return false;
    rest.remove_prefix(segment_end);
  }
}

}  // namespace

int64_t file_length(int fd) {
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return -1;
  const off_t end = lseek(fd, 0, SEEK_END);
  if (lseek(fd, here, SEEK_SET) < 0 || end < 0) return -1;
  return static_cast<int64_t>(end);
}

int open_path(const std::string& path, int flags) {
  if (path.size() < PATH_MAX) return open(path.c_str(), flags);
  // Too long for one call: each folder is opened relative to the one before it.
  int at_fd = AT_FDCWD;
  if (path[0] == '/') {
    at_fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at_fd < 0) return -1;
  }
  size_t start = 0;
  for (;;) {
    while (start < path.size() && path[start] == '/') ++start;
    const size_t slash = path.find('/', start);
    if (slash == std::string::npos) break;
    const std::string folder = path.substr(start, slash - start);
    const int next = openat(at_fd, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    if (at_fd != AT_FDCWD) close(at_fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    at_fd = next;
    start = slash + 1;
  }
  const int fd = openat(at_fd, start < path.size() ? path.c_str() + start : ".", flags);
  const int error = errno;
  if (at_fd != AT_FDCWD) close(at_fd);
  errno = error;
  return fd;
}

std::optional<FileIdentity> file_identity(const std::string& path) {
  // O_PATH opens nothing for reading: a named pipe or a device is never touched.
  const int fd = open_path(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  close(fd);
  if (!known) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

bool paths_name_one_file(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = file_identity(a);
  if (first && first == file_identity(b)) return true;
  std::error_code error;
  const std::filesystem::path first_path = std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error);
  if (error) return false;
  const std::filesystem::path second_path = std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
  return !error && first_path == second_path;
}

namespace {

bool fail_read(ReadProblem* problem, ReadFailure failure, std::string reason = {}) {
  if (problem) *problem = ReadProblem{failure, std::move(reason)};
  return false;
}

// The next bytes of the input into buffer, at most capacity of them and never more than
// one past its bound (one more than allowed tells a larger input): how many, 0 at its end,
// -1 on a read error (*problem set).
int64_t read_some(InputReading& input, uint8_t* buffer, size_t capacity, ReadProblem* problem) {
  const int64_t allowed = std::max<int64_t>(input.max_bytes, 0) + 1 - input.bytes_read;
  const size_t wanted = std::min<size_t>(capacity, static_cast<size_t>(std::max<int64_t>(allowed, 0)));
  for (;;) {
    const ssize_t n = read(input.fd, buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
      return -1;
    }
    input.bytes_read += n;
    return n;
  }
}

// Reads the input to its end into bytes, growing the buffer as the input goes on: the size
// fstat gave is only where to begin.
bool read_to_end(InputReading& input, std::vector<uint8_t>& bytes, ReadProblem* problem) {
  const size_t most = static_cast<size_t>(std::max<int64_t>(input.max_bytes, 0)) + 1;
  size_t used = 0;
  size_t size = std::min(most, std::max<size_t>(static_cast<size_t>(input.expected) + 1, size_t{1} << 16));
  for (;;) {
    if (used == bytes.size()) {
      if (used >= most) return fail_read(problem, ReadFailure::kTooLarge);
      if (!resize_without_throwing(bytes, size)) return fail_read(problem, ReadFailure::kNoMemory);
      size = std::min(most, size * 2);
    }
    const int64_t n = read_some(input, bytes.data() + used, bytes.size() - used, problem);
    if (n < 0) return false;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (!input_complete(input, problem)) return false;
  bytes.resize(used);
  return true;
}

}  // namespace

std::optional<InputReading> open_input(const std::string& path, int64_t max_bytes, ReadProblem* problem) {
  const int fd = open_path(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
    return std::nullopt;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
  } else if (S_ISDIR(info.st_mode)) {
    fail_read(problem, ReadFailure::kCannotRead, std::strerror(EISDIR));
  } else if (isatty(fd)) {
    fail_read(problem, ReadFailure::kCannotRead, "is a terminal");
  } else if (S_ISREG(info.st_mode) && info.st_size > max_bytes) {
    fail_read(problem, ReadFailure::kTooLarge);
  } else {
    // Blocking reads from here on: a pipe with a writer is waited for, one without ends.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
    } else {
      InputReading input;
      input.fd = fd;
      input.max_bytes = max_bytes;
      input.expected = S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : 0;
      input.identity = FileIdentity{info.st_dev, info.st_ino};
      return input;
    }
  }
  close(fd);
  return std::nullopt;
}

int64_t read_input_piece(InputReading& input, uint8_t* buffer, size_t capacity, ReadProblem* problem) {
  const int64_t n = read_some(input, buffer, capacity, problem);
  if (n > 0 && input.bytes_read > input.max_bytes) {
    fail_read(problem, ReadFailure::kTooLarge);
    return -1;
  }
  return n;
}

bool input_complete(const InputReading& input, ReadProblem* problem) {
  if (input.bytes_read > input.max_bytes) return fail_read(problem, ReadFailure::kTooLarge);
  if (input.bytes_read == 0) return fail_read(problem, ReadFailure::kCannotRead, "the file is empty");
  return true;
}

void close_input(InputReading& input) {
  if (input.fd >= 0) close(input.fd);
  input.fd = -1;
}

std::optional<std::vector<uint8_t>> read_input_file(const std::string& path, int64_t max_bytes,
                                                    ReadProblem* problem, FileIdentity* identity) {
  std::optional<InputReading> input = open_input(path, max_bytes, problem);
  if (!input) return std::nullopt;
  std::vector<uint8_t> bytes;
  const bool ok = read_to_end(*input, bytes, problem);
  close_input(*input);
  if (!ok) return std::nullopt;
  if (identity) *identity = input->identity;
  return bytes;
}

std::optional<std::vector<uint8_t>> read_file_contents(int fd, int64_t length, bool* no_memory) {
  if (length < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, static_cast<size_t>(length))) {
    if (no_memory) *no_memory = true;
    return std::nullopt;
  }
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // an error, or the file ended early: it shrank
    got += static_cast<size_t>(n);
  }
  // One more byte would mean the file grew after its length was taken: its contents are
  // then of no one moment, so it is refused like one that shrank.
  for (;;) {
    uint8_t probe;
    const ssize_t n = read(fd, &probe, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 0) return std::nullopt;
    break;
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, int64_t max_bytes,
                                                    ReadProblem* problem) {
  // Looked up before it is opened: a named pipe or a device is never opened at all.
  const int lookup = open_path(path, O_PATH | O_CLOEXEC);
  if (lookup < 0) {
    fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
    return std::nullopt;
  }
  struct stat info;
  const bool regular = fstat(lookup, &info) == 0 && S_ISREG(info.st_mode);
  close(lookup);
  if (!regular) {
    fail_read(problem, ReadFailure::kCannotRead, "not a regular file");
    return std::nullopt;
  }
  if (info.st_size > max_bytes) {
    fail_read(problem, ReadFailure::kTooLarge);
    return std::nullopt;
  }
  // The path may have been replaced since; O_NONBLOCK keeps a pipe from blocking the open
  // and O_NOCTTY a terminal from becoming ours, and fstat checks again.
  const int fd = open_path(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fail_read(problem, ReadFailure::kCannotRead, std::strerror(errno));
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes;
  bool no_memory = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const int64_t length = file_length(fd);
    if (length > max_bytes) {
      fail_read(problem, ReadFailure::kTooLarge);
    } else if (length >= 0) {
      bytes = read_file_contents(fd, length, &no_memory);
    }
  }
  close(fd);
  if (!bytes && no_memory) fail_read(problem, ReadFailure::kNoMemory);
  else if (!bytes && problem && problem->failure == ReadFailure::kNone) fail_read(problem, ReadFailure::kCannotRead, "the file changed while it was read");
  return bytes;
}

std::vector<std::string> list_directory(std::string_view path, bool want_directories,
                                        std::optional<std::string_view> masks) {
  std::vector<std::string> result;
  std::string folder(path);
  to_forward_slashes(folder);
  DIR* dir = open_directory(AT_FDCWD, opened_name(folder).c_str());
  if (dir == nullptr) return result;
  const std::string prefix = directory_prefix(folder);
  int error = 0;
  for (const DirectoryEntry& entry : read_sorted_entries(dir, &error)) {
    if (is_listed(entry, want_directories, masks)) result.push_back(compose_path(prefix, entry.name));
  }
  closedir(dir);
  return result;
}

std::vector<std::string> list_files_recursive(std::string_view path, std::string_view masks,
                                              std::vector<SearchFailure>* failures) {
  TreeWalk walk;
  walk.masks = masks;
  walk.failures = failures;
  std::string top(path);
  to_forward_slashes(top);
  visit_directory(walk, AT_FDCWD, opened_name(top).c_str(), top, true);
  return std::move(walk.result);
}

bool wildcard_match(std::string_view masks, std::string_view name) {
  for (;;) {
    const size_t end = masks.find(';');
    if (mask_matches(masks.substr(0, end), name)) return true;
    if (end == std::string_view::npos) return false;
    masks.remove_prefix(end + 1);
  }
}

void to_forward_slashes(std::string& text) { std::replace(text.begin(), text.end(), '\\', '/'); }

}  // namespace garagegen
