// For tests: a file deeper than the system's path limit (PATH_MAX), made one folder at a
// time through each folder's descriptor, since no single path to it can be opened.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace garagegen {

// Makes levels nested folders of 200-character names inside folder and writes bytes to a
// file called name in the innermost one. Returns the path below folder
// ("/ddd…/ddd…/name"), or nothing when a step failed.
inline std::optional<std::string> write_deep_file(const std::string& folder, int levels, const std::string& name,
                                                  const std::string& bytes) {
  const std::string level(200, 'd');
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string below;
  for (int i = 0; i < levels; ++i) {
    const int next = mkdirat(fd, level.c_str(), 0755) == 0 ? openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    close(fd);
    if (next < 0) return std::nullopt;
    fd = next;
    below += "/" + level;
  }
  const int out = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  close(fd);
  if (out < 0) return std::nullopt;
  const bool written = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(out);
  if (!written) return std::nullopt;
  return below + "/" + name;
}

}  // namespace garagegen
