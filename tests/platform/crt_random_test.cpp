#include "platform/crt_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(platform::CrtRand());
    }
    return values;
}

// The sequence that the classic runtime yields from its default seed: shuffled orders
// that users have seen depend on it.
TEST(CrtRandom, YieldsTheClassicSequenceFromSeedOne) {
    platform::CrtSeedRandom(1);
    EXPECT_EQ(Draw(10),
              (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
}

TEST(CrtRandom, ReseedingRestartsTheSequence) {
    platform::CrtSeedRandom(1);
    const std::vector<int> first = Draw(1000);
    platform::CrtSeedRandom(1);
    EXPECT_EQ(Draw(1000), first);
    for (int value : first) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, platform::kCrtRandMax);
    }
}

}  // namespace
