// The periodic timer: its rate and that calls never overlap.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/timer.h"

namespace {
std::atomic<int> calls{0};
std::atomic<int> inside{0};
std::atomic<int> overlaps{0};

void slow_callback()
{
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    calls.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // most of a period
    inside.fetch_sub(1);
}
}  // namespace

TEST(Timer, CallsEveryTwentyMillisecondsWithoutOverlap)
{
    const auto start = std::chrono::steady_clock::now();
    start_periodic(slow_callback, 20);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int n = calls.load();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(n, elapsed / 0.020, 3.0);
    EXPECT_EQ(overlaps.load(), 0);
}
