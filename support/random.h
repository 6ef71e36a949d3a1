// The one random stream of a run: a Mersenne Twister (MT19937) whose state block is
// filled at seeding by a small 32-bit linear congruential generator (LCG) of our own.
// The LCG also drives shuffle_array, which never consumes values of the main stream.
// The same seed always gives the same sequence of draws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace garagegen {

inline constexpr int kTwisterWords = 624;
inline constexpr uint32_t kTwisterUsedUp = 2496;     // byte offset past the last word
inline constexpr uint32_t kTwisterNeverSeeded = 2497;

struct RandomState {
  uint32_t lcg_seed = 0;                       // state of the LCG
  uint32_t twister_state[kTwisterWords] = {};  // MT19937 state block
  uint32_t twister_position = kTwisterNeverSeeded;  // byte offset of the next word to temper
};

// Stores new_seed as the LCG state and returns the state it held.
uint32_t lcg_swap_seed(RandomState& random, uint32_t new_seed);

// One LCG step: state = state * 0x7FF8A3ED + 0x2AA01D31 (mod 2^32); returns the new
// state with its halves exchanged, XOR 0x31415926.
uint32_t lcg_next(RandomState& random);

// Seeds the main stream from the 32-bit pattern of seed. Leaves the LCG state unchanged.
void random_seed(RandomState& random, int32_t seed);

// Regenerates the whole twister block in place (the published MT19937 update).
void random_twist(RandomState& random);

// Next value of the main stream. A never-seeded stream first seeds itself with 0.
uint32_t random_u32(RandomState& random);

// Next value scaled by 2^-32 into [0, 1 - 2^-32]; exact in double precision.
double random_unit(RandomState& random);

// lo + (u mod (hi - lo + 1)), in unsigned 32-bit arithmetic; consumes one value.
// REQUIRES: hi >= lo.
int32_t random_range(RandomState& random, int32_t lo, int32_t hi);

// Shuffles count elements of elem_size bytes at base in place, driven by the LCG.
// A non-zero seed is used for this shuffle alone (the LCG state is restored after);
// seed 0 continues the LCG from its current state.
void shuffle_array(RandomState& random, void* base, int32_t count, size_t elem_size, uint32_t seed);

// Exchanges two blocks of size bytes (nothing happens when a == b).
void swap_elements(void* a, void* b, size_t size);

}  // namespace garagegen
