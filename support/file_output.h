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

// An existing regular file that a write is about to replace, open for reading so that
// its cached pages can be dropped while the new file is made (drop_cached_range): the
// rename over the old file drops them otherwise, which for a file of 10 MB is a millisecond
// or more on the way of the write, and a writer with threads can drop them meanwhile.
struct ReplacedFile {
  int fd = -1;        // -1: there is no regular file to drop pages of
  uint64_t size = 0;  // its size when it was opened
};

// Opens the regular file at path (through links) for dropping its cached pages. A path
// that is not an existing regular file, or that cannot be read, gives fd -1; a special
// file is never opened.
ReplacedFile open_replaced_file(const std::string& path);

// Asks the system to drop the cached pages of bytes offset .. offset + length - 1 of file
// (length 0: to its end) (posix_fadvise). The system keeps a file's pages in pieces of up
// to a few megabytes and drops only the pieces wholly inside the range: ranges that all
// start at 0 and grow drop every piece in the end. Only advice: the file stays as it is,
// pages not yet written to disk are kept, and a file with fd -1 is passed over. Safe to
// call on several threads at once.
void drop_cached_range(const ReplacedFile& file, uint64_t offset, uint64_t length);

// Closes file (fd -1 afterwards); a file with fd -1 is passed over.
void close_replaced_file(ReplacedFile& file);

// Removes the named temporary file of a write that is under way, if there is one: for a
// program's main that gives up in the middle (out of memory), and for the signals that
// end a program. Safe to call from a signal handler.
void remove_temporary_files();

}  // namespace garagegen
