#include "support/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <set>
#include <utility>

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
std::vector<DirectoryEntry> read_sorted_entries(DIR* dir) {
  std::vector<DirectoryEntry> entries;
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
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

std::string directory_prefix(std::string_view path) {
  std::string prefix(path);
  to_forward_slashes(prefix);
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

// The name of the directory to open for a path that the caller gave.
std::string opened_name(std::string_view path) {
  if (path.empty()) return ".";
  std::string name(path);
  to_forward_slashes(name);
  return name;
}

struct TreeWalk {
  std::string_view masks;
  std::vector<std::string> result;
  std::set<std::pair<dev_t, ino_t>> entered;
};

// Subdirectories are opened relative to their parent's descriptor, so a path of any
// length is followed in full; the composed path is only text.
void visit_directory(TreeWalk& walk, int at_fd, const char* name, const std::string& path) {
  if (walk.result.size() >= kMaxListedPaths) return;
  DIR* dir = open_directory(at_fd, name);
  if (dir == nullptr) return;
  struct stat self;
  if (fstat(dirfd(dir), &self) != 0 || !walk.entered.insert({self.st_dev, self.st_ino}).second) {
    closedir(dir);
    return;
  }
  const std::string prefix = directory_prefix(path);
  const std::vector<DirectoryEntry> entries = read_sorted_entries(dir);
  for (const DirectoryEntry& entry : entries) {
    if (walk.result.size() >= kMaxListedPaths) break;
    if (is_listed(entry, false, walk.masks)) walk.result.push_back(compose_path(prefix, entry.name));
  }
  for (const DirectoryEntry& entry : entries) {
    if (walk.result.size() >= kMaxListedPaths) break;
    if (is_listed(entry, true, std::nullopt)) {
      visit_directory(walk, dirfd(dir), entry.name.c_str(), compose_path(prefix, entry.name));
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

std::optional<std::vector<uint8_t>> read_file_contents(int fd, int64_t length) {
  if (length < 0 || length > kMaxReadableFile) return std::nullopt;
  std::vector<uint8_t> bytes;
  // The one allocation that can fail for want of memory; it gives no file, like a
  // failed read.
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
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

std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path) {
  // stat before open: a named pipe or a device is never opened at all.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxReadableFile) {
    return std::nullopt;
  }
  // The path may have been replaced between stat and open; O_NONBLOCK keeps a pipe from
  // blocking the open and O_NOCTTY a terminal from becoming ours, and fstat checks again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const int64_t length = file_length(fd);
    if (length >= 0 && length <= kMaxReadableFile) bytes = read_file_contents(fd, length);
  }
  close(fd);
  return bytes;
}

std::vector<std::string> list_directory(std::string_view path, bool want_directories,
                                        std::optional<std::string_view> masks) {
  std::vector<std::string> result;
  DIR* dir = open_directory(AT_FDCWD, opened_name(path).c_str());
  if (dir == nullptr) return result;
  const std::string prefix = directory_prefix(path);
  for (const DirectoryEntry& entry : read_sorted_entries(dir)) {
    if (is_listed(entry, want_directories, masks)) result.push_back(compose_path(prefix, entry.name));
  }
  closedir(dir);
  return result;
}

std::vector<std::string> list_files_recursive(std::string_view path, std::string_view masks) {
  TreeWalk walk;
  walk.masks = masks;
  visit_directory(walk, AT_FDCWD, opened_name(path).c_str(), std::string(path));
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
