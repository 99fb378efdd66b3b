// The periodic timer: it keeps a 20 ms cadence on the steady clock and its
// calls never overlap. Each call notes its own time, so the cadence is judged
// from inside the timer's thread, over many calls: never more calls than the
// grid holds, few dropped, and the median of the intervals close to a period
// is the period, which a call delayed on a busy machine does not move. A
// callback slower than the period shows whether calls overlap: a timer that
// started each call on a thread of its own would run two at once. The timer
// is never cancelled, so each test has a callback and counters of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/process/timer.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int max_calls = 200;
clock_type::time_point call_times[max_calls];
std::atomic<int> calls{0};
std::atomic<int> inside{0};
std::atomic<int> overlaps{0};

void slow_callback()
{
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    const int n = calls.load();
    if (n < max_calls) call_times[n] = clock_type::now();
    calls.store(n + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // most of a period
    inside.fetch_sub(1);
}

double ms_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

TEST(Timer, KeepsATwentyMillisecondCadence)
{
    start_periodic(slow_callback, 20);
    for (int i = 0; i < 1000 && calls.load() < max_calls; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(calls.load(), max_calls) << "the timer stopped calling";
    EXPECT_EQ(overlaps.load(), 0);

    // The calls on the 20 ms grid from the first to the last: never more than
    // it holds (the timer never runs fast, whatever the load), and no more
    // than a quarter of its slots lost to calls so late that they were
    // dropped.
    const double elapsed = ms_between(call_times[0], call_times[max_calls - 1]);
    EXPECT_LE(max_calls - 1, std::lround(elapsed / 20.0)) << "calls in " << elapsed << " ms";
    EXPECT_GE(max_calls - 1, int(0.75 * elapsed / 20.0)) << "calls in " << elapsed << " ms";
    // The period itself: on a quiet machine every interval is one period; on
    // a busy one a late call makes the interval before it longer and the one
    // after it shorter, but many stay within a millisecond of the period and
    // their median is the period.
    std::vector<double> near;
    for (int i = 1; i < max_calls; ++i) {
        const double interval = ms_between(call_times[i - 1], call_times[i]);
        if (std::fabs(interval - 20.0) <= 1.0) near.push_back(interval);
    }
    ASSERT_GE(near.size(), size_t(max_calls / 10)) << "intervals within 1 ms of 20 ms";
    std::nth_element(near.begin(), near.begin() + long(near.size() / 2), near.end());
    const double period = near[near.size() / 2];
    std::printf("%d calls in %.1f ms; period %.3f ms (median of the %zu intervals within 1 ms of 20 ms)\n", max_calls,
                elapsed, period, near.size());
    EXPECT_NEAR(period, 20.0, 0.2) << "ms per call";
}

namespace {
std::atomic<int> long_calls{0};
std::atomic<int> long_inside{0};
std::atomic<int> long_overlaps{0};

void longer_than_a_period()
{
    if (long_inside.fetch_add(1) != 0) long_overlaps.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
    long_calls.fetch_add(1);
    long_inside.fetch_sub(1);
}
}  // namespace

TEST(Timer, CallsSlowerThanThePeriodNeverOverlap)
{
    start_periodic(longer_than_a_period, 20);
    const auto start = clock_type::now();
    for (int i = 0; i < 500 && long_calls.load() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double elapsed = ms_between(start, clock_type::now());
    ASSERT_GE(long_calls.load(), 20) << "the timer stopped calling";
    EXPECT_EQ(long_overlaps.load(), 0) << "calls running at once";
    // One call after the other: 20 calls of 35 ms take at least 700 ms.
    EXPECT_GE(elapsed, 20 * 35.0) << "ms for 20 calls";
}
