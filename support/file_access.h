// Reading whole files and searching directory trees for files whose names match masks.
// Paths are byte strings with '/' as the separator.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garagegen {

// A file as the system knows it, whatever names lead to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (links followed; a path of any length); nothing when
// it cannot be looked up.
std::optional<FileIdentity> file_identity(const std::string& path);

// True when the two paths name one file: the same file when both exist (hard links,
// symbolic links and other spellings alike), or, for a file still to be made, the same
// absolute path once the folders that exist are resolved ("out" and "./out").
bool paths_name_one_file(const std::string& a, const std::string& b);

// Opens path (links followed) with flags, walking a path longer than the system's limit
// (PATH_MAX) one folder at a time. Returns the descriptor, or -1 with errno set.
int open_path(const std::string& path, int flags);

// Why a whole file was not read.
enum class ReadFailure {
  kNone,
  kCannotRead,  // reason holds why (the system's text, "the file is empty", "is a terminal")
  kTooLarge,    // more bytes than the caller's bound
  kNoMemory,    // the memory for the bytes could not be had
};

struct ReadProblem {
  ReadFailure failure = ReadFailure::kNone;
  std::string reason;  // for kCannotRead
};

// Every byte of the input at path, whatever it is: a regular file, a named pipe, a
// device, a file in /proc (whose size the system reports as 0). Opened with O_NONBLOCK
// and O_NOCTTY, so that the open itself never waits or takes a terminal, then read
// blocking: a named pipe without a writer reads as empty at once. Refused: a directory
// ("Is a directory"), a terminal ("is a terminal"), an input of 0 bytes ("the file is
// empty"), a regular file whose size is over max_bytes (before any byte is read) and any
// input as soon as it passes max_bytes. On failure returns nothing and sets *problem;
// on success sets *identity (when given) to the file read.
std::optional<std::vector<uint8_t>> read_input_file(const std::string& path, int64_t max_bytes,
                                                    ReadProblem* problem, FileIdentity* identity = nullptr);

// An input opened by open_input and read in pieces by read_input_piece, for a caller that
// deals with its bytes as they come rather than holding them all.
struct InputReading {
  int fd = -1;
  int64_t max_bytes = 0;
  int64_t expected = 0;    // the size of a regular file when it was opened, else 0
  int64_t bytes_read = 0;  // so far
  FileIdentity identity;   // the file opened
};

// Opens the input at path as read_input_file does, with the same refusals that come before
// any byte is read (the open's error, "Is a directory", "is a terminal", a regular file over
// max_bytes). On failure returns nothing and sets *problem. Close it with close_input.
std::optional<InputReading> open_input(const std::string& path, int64_t max_bytes, ReadProblem* problem);

// Reads the input's next bytes into buffer, at most capacity of them: returns how many, 0 at
// the input's end. Returns -1 and sets *problem on a read error and as soon as the input
// passes its bound (kTooLarge). REQUIRES: 0 < capacity.
int64_t read_input_piece(InputReading& input, uint8_t* buffer, size_t capacity, ReadProblem* problem);

// At the input's end: true when what was read is an input read_input_file accepts, else
// false with *problem set ("the file is empty" for 0 bytes).
bool input_complete(const InputReading& input, ReadProblem* problem);

// Closes the input's file.
void close_input(InputReading& input);

// The bytes of the regular file at path (links followed), of at most max_bytes. Nothing
// for anything else (a directory, a named pipe, a device: never opened in a way that
// blocks or acts), for a larger file (refused unread), and for a file that cannot be
// read in full or whose length changes while it is read; *problem (when given) says which.
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, int64_t max_bytes,
                                                    ReadProblem* problem = nullptr);

// Exactly length bytes from the open file fd, read from its current position to its end.
// Nothing when the file ends before length bytes (it shrank) or holds more (it grew), on
// a read error, or when the memory cannot be had (*no_memory then set, when given).
// REQUIRES: 0 <= length.
std::optional<std::vector<uint8_t>> read_file_contents(int fd, int64_t length, bool* no_memory = nullptr);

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
// caller's prefix, normalised as by list_directory (only that prefix has its '\' turned
// into '/': names found on disk keep their bytes), and may be of any length. Each folder
// that cannot be opened or read is added to *failures (when given) with the system's
// reason and left out; a path that does not exist at all is no failure, only empty.
struct SearchFailure {
  std::string path;    // the folder, as composed for the listed paths
  std::string reason;  // the system's reason (strerror text)
};
std::vector<std::string> list_files_recursive(std::string_view path, std::string_view masks,
                                              std::vector<SearchFailure>* failures = nullptr);

// Whether name matches at least one mask of the ';'-separated list: '*' any run, '?' one
// character, ASCII letters without regard to case. Matching runs left to right without
// backtracking (each segment between two '*' at its leftmost place); an empty mask
// matches only the empty name.
bool wildcard_match(std::string_view masks, std::string_view name);

// Turns every '\' of text into '/'.
void to_forward_slashes(std::string& text);

}  // namespace garagegen
