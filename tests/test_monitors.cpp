// The monitor the full-screen window goes to, chosen from a list like the one
// RandR gives and DEMO_MONITOR's value.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/screen.h"

namespace {

// Two monitors side by side, the second primary, and a third without a name
// (as Xinerama lists them).
const Monitor monitors[] = {
    {"LEFT", {0, 0, 1920, 1080}, false},
    {"RIGHT", {1920, 0, 1920, 1080}, true},
    {"", {3840, 0, 1280, 1024}, false},
};

TEST(ChooseMonitor, ByNameOrNumberElsePrimaryElseFirst)
{
    struct Case {
        const char* wanted;
        int count;
        int chosen;
    } cases[] = {
        {nullptr, 3, 1},                  // the primary one
        {"", 3, 1},      {"LEFT", 3, 0},  // by name
        {"RIGHT", 3, 1}, {"0", 3, 0},     // by number, from 0
        {"2", 3, 2},     {"3", 3, 1},     // no such number: the primary one
        {"-1", 3, 1},    {"0x", 3, 1},    // neither a name nor a number
        {"left", 3, 1},                   // names are exact
        {nullptr, 1, 0},                  // none primary: the first
        {"RIGHT", 1, 0},                  // not in the list
        {"0", 0, -1},                     // no monitor at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_monitor(monitors, c.count, c.wanted), c.chosen)
            << "wanted " << (c.wanted ? c.wanted : "(unset)") << " among " << c.count;
}

TEST(ChooseMonitor, AnEmptyNameNeverMatches)
{
    // A nameless monitor is reached by its number only, never by "" (which
    // stands for no choice: the primary one), whether it comes before the
    // primary one or after it.
    EXPECT_EQ(choose_monitor(monitors, 3, ""), 1);
    const Monitor nameless_first[] = {
        {"A", {0, 0, 640, 480}, false}, {"", {640, 0, 640, 480}, false}, {"B", {1280, 0, 640, 480}, true}};
    EXPECT_EQ(choose_monitor(nameless_first, 3, ""), 2);
    EXPECT_EQ(choose_monitor(nameless_first, 3, "1"), 1);
    // Without a primary one, "" gives the first, not the nameless second.
    const Monitor none_primary[] = {{"A", {0, 0, 640, 480}, false}, {"", {640, 0, 640, 480}, false}};
    EXPECT_EQ(choose_monitor(none_primary, 2, ""), 0);
}

// What a system's read_screen hands over: kept in order, unless the area is
// empty or the list is full; names cut to fit.
TEST(MonitorList, KeepsMonitorsWithAnAreaUpToTheLimitNamesCutToFit)
{
    clear_screen();
    const std::string long_name(100, 'm');
    add_monitor("DP-1", {0, 0, 1920, 1080}, false);
    add_monitor(nullptr, {1920, 0, 1280, 1024}, true);
    add_monitor("empty", {0, 0, 0, 1080}, false);
    add_monitor("flat", {0, 0, 1920, -1}, false);
    add_monitor(long_name.c_str(), {3200, 0, 800, 600}, false);
    ASSERT_EQ(screen_monitor_count, 3);
    EXPECT_STREQ(screen_monitors[0].name, "DP-1");
    EXPECT_FALSE(screen_monitors[0].primary);
    EXPECT_STREQ(screen_monitors[1].name, "");
    EXPECT_TRUE(screen_monitors[1].primary);
    EXPECT_EQ(screen_monitors[1].area.x, 1920);
    EXPECT_EQ(screen_monitors[1].area.height, 1024);
    EXPECT_EQ(std::string(screen_monitors[2].name), long_name.substr(0, sizeof screen_monitors[2].name - 1));

    for (int i = 0; i < max_monitors + 4; ++i) add_monitor("more", {i * 10, 0, 10, 10}, false);
    EXPECT_EQ(screen_monitor_count, max_monitors);
    EXPECT_EQ(screen_monitors[max_monitors - 1].area.x, (max_monitors - 4) * 10);

    clear_screen();
    EXPECT_EQ(screen_monitor_count, 0);
}

}  // namespace
