/*
 * Runs a table of points through monitorIndexFor: a point inside several monitors goes to the
 * smaller, a point outside them all to the nearest, and a tie to the earlier index.
 */
#include "host/x11/monitor_locator.h"

#include <array>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

struct PickCase {
    const char* what;
    DesktopPoint point;
    size_t expected;
};

TEST(MonitorIndexForTest, PicksTheContainingOrElseTheNearestMonitor) {
    // Left monitor at negative coordinates, a gap, then the primary; a user-defined half
    // monitor inside the primary's automatic one.
    const std::vector<MonitorRect> monitors{
        {"L", -1280, 0, 1280, 1024},
        {"P", 101, 0, 1920, 1080},
        {"half", 1061, 0, 960, 1080},
    };
    // Gap distances run to the last pixel inside a monitor: the left one ends at x = -1 and the
    // primary starts at 101, so x = 50 is 51 from both.
    const std::array cases{
        PickCase{"inside the left one", {-1, 500}, 0},
        PickCase{"inside the primary only", {101, 0}, 1},
        PickCase{"inside both: the smaller", {1061, 1079}, 2},
        PickCase{"in the gap, nearer the left", {49, 10}, 0},
        PickCase{"in the gap, nearer the primary", {51, 10}, 1},
        PickCase{"in the gap, halfway: the earlier", {50, 10}, 0},
        PickCase{"below the left one", {-640, 5000}, 0},
        PickCase{"right of everything, equally near two: the earlier", {5000, 500}, 1},
    };
    for (const PickCase& c : cases) {
        EXPECT_EQ(monitorIndexFor(monitors, c.point), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace velto::host
