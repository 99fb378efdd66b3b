// The twinkles' rand() sequence on C libraries other than glibc: our
// generator against this machine's glibc rand(), unseeded and reseeded.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process/glibc_rand.h"

namespace {

// The first index where the two sequences part, or -1.
int first_difference(int count)
{
    for (int i = 0; i < count; ++i)
        if (glibc_rand() != std::rand()) return i;
    return -1;
}

}  // namespace

TEST(GlibcRand, FollowsGlibcFromTheUnseededStart)
{
    // Nothing in this process called rand() before: both start as seed 1.
    // A million values run through the 34-word history many times over.
    EXPECT_EQ(first_difference(1000000), -1);
}

TEST(GlibcRand, ReseedingStartsTheSequenceAgainAsSrandDoes)
{
    for (unsigned seed : {0u, 1u, 2u, 12345u, 2147483647u}) {
        glibc_rand_seed(seed);
        std::srand(seed);
        EXPECT_EQ(first_difference(1000), -1) << "seed " << seed;
    }
}
