#include "support/allocation.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace garagegen {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainAllocator = false;  // the sanitizer's allocator takes no advice
#else
constexpr bool kPlainAllocator = true;
#endif

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Makes a buffer of bytes, writes every byte of it and frees it; returns the page faults
// that took.
long faults_to_fill(size_t bytes) {
  const long before = minor_faults();
  void* block = std::malloc(bytes);
  if (block == nullptr) return -1;
  std::memset(block, 1, bytes);
  // The buffer is read back, so that the writes are not left out.
  const volatile unsigned char* seen = static_cast<unsigned char*>(block);
  const unsigned char last = seen[bytes - 1];
  std::free(block);
  return last == 1 ? minor_faults() - before : -1;
}

// Page faults counted, not time: a buffer of 4 MiB made again after one was freed is the
// same memory, so filling it again takes none of the thousand fresh pages the first took.
TEST(KeepFreedBlocksForReuse, ABufferMadeAgainAfterOneWasFreedTouchesNoFreshPages) {
  if (!kPlainAllocator) GTEST_SKIP() << "AddressSanitizer brings an allocator of its own";
  keep_freed_blocks_for_reuse();
  constexpr size_t kBytes = size_t{4} << 20;
  const long first = faults_to_fill(kBytes);
  const long again = faults_to_fill(kBytes);
  EXPECT_GE(first, 0);
  EXPECT_GE(again, 0);
  EXPECT_LT(again, 64) << "the first fill took " << first;
}

}  // namespace
}  // namespace garagegen
