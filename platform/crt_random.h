// The C runtime's classic pseudo-random generator, which the drill's shuffle relies on
// for orders that repeat from one run to the next.
#pragma once

namespace platform {

inline constexpr int kCrtRandMax = 0x7FFF;

// The next value, 0 to kCrtRandMax.
int CrtRand();

// Restarts the sequence; the program never calls it, so every run starts from seed 1.
void CrtSeedRandom(unsigned int seed);

}  // namespace platform
