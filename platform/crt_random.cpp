#include "platform/crt_random.h"

#include <cstdint>

namespace platform {
namespace {

// The C runtime's one generator: seeded once per process, and every draw moves it on.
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
