// libFuzzer target: the VXL map reader on any bytes, into one world made once; and the same
// bytes read in pieces from a file, which must end the same way with the same reason.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "world/map_reader.h"

using namespace garagegen;

namespace {

// The bytes in a file of their own, in memory; -1 when it cannot be made.
int file_of(const uint8_t* data, size_t size) {
  const int fd = memfd_create("map", MFD_CLOEXEC);
  if (fd < 0) return -1;
  for (size_t written = 0; written < size;) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<size_t>(n);
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) std::abort();
  std::string reason;
  const bool read = read_map(std::span<const uint8_t>(data, size), world, &reason);
  if (!read && reason.empty()) std::abort();
  if (size == 0) return 0;  // no input at all: "the file is empty", not a map's fault
  const int fd = file_of(data, size);
  if (fd < 0) std::abort();
  const MapReading reading = read_map_in_pieces("/proc/self/fd/" + std::to_string(fd), world);
  close(fd);
  if (reading.problem.failure != ReadFailure::kNone || reading.decoded != read) std::abort();
  if (!read && reading.reason != reason) std::abort();
  return 0;
}
