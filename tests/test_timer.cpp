// The periodic timer: it keeps a 20 ms cadence on the steady clock and its
// calls never overlap. Each call notes its own time, so the cadence is judged
// from inside the timer's thread, over many calls: the period fitted to the
// calls on their 20 ms slots and the median interval, which a call delayed or
// dropped on a busy machine hardly moves, and the calls dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/timer.h"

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

TEST(Timer, KeepsATwentyMillisecondCadenceWithoutOverlap)
{
    start_periodic(slow_callback, 20);
    for (int i = 0; i < 1000 && calls.load() < max_calls; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(calls.load(), max_calls) << "the timer stopped calling";
    EXPECT_EQ(overlaps.load(), 0);

    // Each call's slot on the 20 ms grid: the slots between two calls are the
    // gap rounded to whole periods (a dropped call leaves a slot out).
    std::vector<double> slot(max_calls), at(max_calls);
    int dropped = 0;
    for (int i = 1; i < max_calls; ++i) {
        at[i] = ms_between(call_times[0], call_times[i]);
        const double periods = std::max(1.0, std::round((at[i] - at[i - 1]) / 20.0));
        slot[i] = slot[i - 1] + periods;
        dropped += int(periods) - 1;
    }
    // The period: least squares of the call times over their slots.
    const double n = max_calls;
    double sum_s = 0, sum_t = 0, sum_ss = 0, sum_st = 0;
    for (int i = 0; i < max_calls; ++i) {
        sum_s += slot[i], sum_t += at[i], sum_ss += slot[i] * slot[i], sum_st += slot[i] * at[i];
    }
    const double period = (n * sum_st - sum_s * sum_t) / (n * sum_ss - sum_s * sum_s);
    // The intervals between calls: most are one period, whatever the load.
    std::vector<double> intervals;
    for (int i = 1; i < max_calls; ++i) intervals.push_back(at[i] - at[i - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    const double median_interval = intervals[intervals.size() / 2];
    EXPECT_NEAR(period, 20.0, 0.4) << "ms per call, fitted over " << max_calls << " calls";
    EXPECT_NEAR(median_interval, 20.0, 1.0) << "median ms between calls";
    EXPECT_LE(dropped, max_calls / 10) << "calls dropped";
}
