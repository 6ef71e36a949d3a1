// Writing a whole output file so that a failed run never leaves a half-written file in
// place of a good one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace garagegen {

// Writes bytes to path. A regular file (reached through any links) is replaced
// atomically: a temporary file beside its real path, flushed and fsync'd, renamed over it
// only when complete (a link stays a link; the file it points to is replaced, keeping its
// mode). A new path gets its temporary file in its own directory and the mode a plain
// create gives. A target that is not a regular file (a device, a pipe) or a dangling link
// is written directly; so is a writable target whose directory refuses the temporary file
// for want of permission. On failure returns false, removes any temporary file, leaves
// an existing target as it was, and sets *reason to the system's reason (strerror text).
bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* reason);

// Removes the named temporary file of a write that is under way, if there is one: for a
// program's main that gives up in the middle (out of memory), and for the signals that
// end a program. Safe to call from a signal handler.
void remove_temporary_files();

}  // namespace garagegen
