// Writing a whole output file so that a failed run never leaves a half-written file in
// place of a good one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace garagegen {

// Writes bytes to path. A regular file (reached through any links; a link stays a link)
// is replaced atomically: the bytes go into a new file in its real folder, unnamed where
// the file system allows it (O_TMPFILE), else named ".<program>-XXXXXX", made durable,
// given the old file's mode (and its owner and group where the system allows), named
// only when complete and renamed over the target, so the target gets a new inode. A new
// path gets the mode a plain create gives. Where the folder refuses new files or the
// rename (a sticky folder), an existing writable file is rewritten in place instead: its
// new size reserved first (a refusal leaves it as it was), then written with SIGINT,
// SIGTERM and SIGHUP held back and under an exclusive lock (flock, waited for at most
// about a minute), so that runs rewriting it at once take turns. A target that is not a regular file (a device, a pipe)
// is written as it is, never waiting to be opened (a pipe without a reader fails with
// "No such device or address"); a dangling link makes the file it names. While a named
// temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before ending the program.
// On failure returns false, removes any temporary file, leaves an existing target as it
// was, and sets *reason to the system's reason (strerror text).
bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* reason);

// Output made as it is written: its size in bytes, known before the first byte is made,
// and a routine that writes all of it to a descriptor from its position, in order,
// returning false with errno set when a write fails. The routine may be called more than
// once for one file (when a way of writing it fails and another is tried); every call
// writes the same bytes.
struct OutputBytes {
  uint64_t size;
  bool (*write)(void* context, int fd);
  void* context;
};

// write_file_atomically for output made as it is written, with every guarantee above.
bool write_file_atomically(const std::string& path, const OutputBytes& bytes, std::string* reason);

// Writes all of bytes to fd from its position, going on after interruptions and partial
// writes. Returns false with errno set when a write fails.
bool write_whole(int fd, std::span<const uint8_t> bytes);

// Removes the named temporary file of a write that is under way, if there is one: for a
// program's main that gives up in the middle (out of memory), and for the signals that
// end a program. Safe to call from a signal handler.
void remove_temporary_files();

}  // namespace garagegen
