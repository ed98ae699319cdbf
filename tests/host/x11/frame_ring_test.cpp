/*
 * Checks the pure geometry of a frame drawn around a capture area, with no X server involved. The
 * tests call frameRing with an area and a thickness, then compare the returned window placement or
 * paint its bands into a grid of counters. Counters rather than flags let an overlap show up as 2.
 */
#include "host/x11/frame_ring.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto::host {
namespace {

// Which pixels of the window the bands cover, row by row.
std::vector<std::vector<int>> coverage(const FrameRing& ring) {
    std::vector<std::vector<int>> cells(ring.height, std::vector<int>(ring.width, 0));
    for (const xcb_rectangle_t& band : ring.bands) {
        for (int y = band.y; y < band.y + band.height; ++y) {
            for (int x = band.x; x < band.x + band.width; ++x) ++cells[y][x];
        }
    }
    return cells;
}

TEST(FrameRingTest, PlacesTheWindowAroundTheArea) {
    const auto ring = frameRing(100, 50, 40, 30, 3);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->x, 97);
    EXPECT_EQ(ring->y, 47);
    EXPECT_EQ(ring->width, 46);
    EXPECT_EQ(ring->height, 36);
}

// Every pixel within t of the window's edge is covered exactly once, the area inside none.
TEST(FrameRingTest, BandsCoverTheRingOnceAndLeaveTheAreaOpen) {
    // A zero width or height still gives a ring: 0 × 5 with t = 2 makes a 4 × 9 window with no
    // open pixel.
    for (const auto& [w, h, t] : {std::tuple{40, 30, 3}, {1, 1, 1}, {0, 5, 2}, {7, 0, 4}}) {
        const auto ring = frameRing(-20, 10, w, h, t);
        ASSERT_TRUE(ring);
        const auto cells = coverage(*ring);
        for (int y = 0; y < ring->height; ++y) {
            for (int x = 0; x < ring->width; ++x) {
                const bool inArea = x >= t && x < t + w && y >= t && y < t + h;
                ASSERT_EQ(cells[y][x], inArea ? 0 : 1)
                    << w << "x" << h << " t" << t << " at " << x << "," << y;
            }
        }
    }
}

TEST(FrameRingTest, NothingToDrawOrUnplaceable) {
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    const std::vector<std::array<int32_t, 5>> cases{
        {0, 0, 100, 100, 0},   {0, 0, 100, 100, -3},   {0, 0, -1, 100, 3},
        {0, 0, 100, -1, 3},    {min, 0, 100, 100, 3},  {0, 0, max, 100, 3},
        {0, 0, 100, 100, max}, {-32766, 0, 10, 10, 3}, {0, 0, 32762, 10, 3},
    };
    for (const auto& [x, y, w, h, t] : cases) {
        EXPECT_FALSE(frameRing(x, y, w, h, t)) << x << " " << y << " " << w << " " << h << " " << t;
    }
    // The last values that fit 16-bit signed coordinates: -32765 - 3 = -32768 and 32761 + 2 · 3 =
    // 32767. The last two refused cases above each go one past a limit.
    EXPECT_TRUE(frameRing(-32765, 0, 32761, 10, 3));
}

}  // namespace
}  // namespace velto::host
