/*
 * Steps one shared 32-bit state, wrapping on overflow, and returns bits 16 to 30: seed 1 gives 41.
 */
#include "platform/crt_random.h"

#include <cstdint>

namespace platform {
namespace {

std::uint32_t g_randomState = 1;

}  // namespace

int CrtRand() {
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & kCrtRandMax);
}

void CrtSeedRandom(unsigned int seed) {
    g_randomState = seed;
}

}  // namespace platform
