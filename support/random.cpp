#include "support/random.h"

#include <cstring>

namespace garagegen {

namespace {

constexpr int kMiddle = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;

}  // namespace

uint32_t lcg_swap_seed(RandomState& random, uint32_t new_seed) {
  uint32_t old = random.lcg_seed;
  random.lcg_seed = new_seed;
  return old;
}

uint32_t lcg_next(RandomState& random) {
  random.lcg_seed = random.lcg_seed * 2147001325u + 715136305u;
  uint32_t s = random.lcg_seed;
  return ((s >> 16) | (s << 16)) ^ 0x31415926u;
}

void random_seed(RandomState& random, int32_t seed) {
  uint32_t saved = lcg_swap_seed(random, static_cast<uint32_t>(seed));
  for (int i = 0; i < kTwisterWords; ++i) random.twister_state[i] = lcg_next(random);
  lcg_swap_seed(random, saved);
  for (int i = 0; i < 8; ++i) random_twist(random);
  random.twister_position = kTwisterUsedUp;
}

void random_twist(RandomState& random) {
  uint32_t* mt = random.twister_state;
  for (int i = 0; i < kTwisterWords; ++i) {
    uint32_t y = (mt[i] & kUpper) | (mt[(i + 1) % kTwisterWords] & kLower);
    uint32_t next = mt[(i + kMiddle) % kTwisterWords] ^ (y >> 1);
    if (y & 1u) next ^= kMatrix;
    mt[i] = next;
  }
}

uint32_t random_u32(RandomState& random) {
  if (random.twister_position >= kTwisterUsedUp) {
    if (random.twister_position > kTwisterUsedUp) random_seed(random, 0);
    random_twist(random);
    random.twister_position = 0;
  }
  uint32_t y = random.twister_state[random.twister_position / 4];
  random.twister_position += 4;
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

double random_unit(RandomState& random) {
  return static_cast<double>(random_u32(random)) * 2.3283064365386963e-10;
}

int32_t random_range(RandomState& random, int32_t lo, int32_t hi) {
  uint32_t u = random_u32(random);
  uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // A span of 0 (the whole 32-bit range) would divide by zero; every value is then in range.
  uint32_t offset = span == 0 ? u : u % span;
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

namespace {

// The shuffle's exchanges from the LCG's current state: element n - 1 with element
// lcg_next() mod n, for n from count down to 2. swap(a, b) exchanges two elements.
template <typename Swap>
void shuffle_with(RandomState& random, unsigned char* bytes, int32_t count, size_t elem_size, Swap swap) {
  for (int32_t n = count; n >= 2; --n) {
    uint32_t j = lcg_next(random) % static_cast<uint32_t>(n);
    swap(bytes + static_cast<size_t>(n - 1) * elem_size, bytes + static_cast<size_t>(j) * elem_size);
  }
}

}  // namespace

void shuffle_array(RandomState& random, void* base, int32_t count, size_t elem_size, uint32_t seed) {
  uint32_t saved = 0;
  if (seed != 0) saved = lcg_swap_seed(random, seed);
  auto* bytes = static_cast<unsigned char*>(base);
  if (elem_size == 16) {
    // The parking spaces' size, shuffled once per vehicle placed: a copy of a known size
    // compiles to two moves, where the general exchange calls the library three times.
    shuffle_with(random, bytes, count, 16, [](unsigned char* a, unsigned char* b) {
      unsigned char held[16];
      std::memcpy(held, a, 16);
      std::memmove(a, b, 16);
      std::memcpy(b, held, 16);
    });
  } else {
    shuffle_with(random, bytes, count, elem_size, [elem_size](void* a, void* b) { swap_elements(a, b, elem_size); });
  }
  if (seed != 0) lcg_swap_seed(random, saved);
}

void swap_elements(void* a, void* b, size_t size) {
  if (a == b) return;
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  unsigned char scratch[256];
  while (size > 0) {
    size_t chunk = size > 256 ? 256 : size;
    std::memcpy(scratch, pa, chunk);
    std::memmove(pa, pb, chunk);
    std::memcpy(pb, scratch, chunk);
    pa += chunk;
    pb += chunk;
    size -= chunk;
  }
}

}  // namespace garagegen
