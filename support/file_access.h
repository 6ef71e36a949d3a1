// Reading whole files and searching directory trees for files whose names match masks.
// Paths are byte strings with '/' as the separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garagegen {

// The largest file that read_whole_file reads (1 GiB): larger than any model can need.
inline constexpr int64_t kMaxReadableFile = int64_t{1} << 30;

// The bytes of the regular file at path (links followed). Nothing for anything else (a
// directory, a named pipe, a device: never opened in a way that blocks or acts), for a
// file over kMaxReadableFile (refused unread), and for a file that cannot be read in full
// or whose length changes while it is read.
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path);

// Exactly length bytes from the open file fd, read from its current position to its end.
// Nothing when the file ends before length bytes (it shrank) or holds more (it grew), or
// on a read error. REQUIRES: 0 <= length <= kMaxReadableFile.
std::optional<std::vector<uint8_t>> read_file_contents(int fd, int64_t length);

// The length of the open file fd, leaving its position where it was; -1 when the file
// cannot seek.
int64_t file_length(int fd);

// One level of the directory at path, each entry as prefix + name, in bytewise order of
// the names. The prefix is path with '\' turned into '/' and a '/' appended unless path
// is empty or ends in '/'; an empty path lists the current directory; a leading "./" is
// dropped once from each composed path. want_directories selects the subdirectories
// (links to directories count as directories; names beginning with '.' are skipped), else
// the files (everything that is not a directory, dangling links included, names beginning
// with '.' kept), those filtered by masks when given. A directory that cannot be opened
// gives an empty list.
std::vector<std::string> list_directory(std::string_view path, bool want_directories,
                                        std::optional<std::string_view> masks);

// All files under the tree at path whose names match masks, in depth-first pre-order: a
// directory's files (as list_directory gives them), then the subtree of each of its
// subdirectories in bytewise order. Links to directories are followed, but a directory
// (device and inode) already entered in this walk is never entered again. Paths keep the
// caller's prefix, normalised as by list_directory, and may be of any length.
std::vector<std::string> list_files_recursive(std::string_view path, std::string_view masks);

// Whether name matches at least one mask of the ';'-separated list: '*' any run, '?' one
// character, ASCII letters without regard to case. Matching runs left to right without
// backtracking (each segment between two '*' at its leftmost place); an empty mask
// matches only the empty name.
bool wildcard_match(std::string_view masks, std::string_view name);

// Turns every '\' of text into '/'.
void to_forward_slashes(std::string& text);

}  // namespace garagegen
