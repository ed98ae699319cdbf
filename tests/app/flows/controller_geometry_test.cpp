// Where a recording puts the record bar and its ring, and which shot pixels a selection keeps.
#include "flows/record_bar_geometry.h"
#include "flows/shot_selection.h"

#include <QtNumeric>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Builds a Monitor from a channel map with the same five keys that monitorReply in
// controller_host.cpp writes, so the layout gets its input in the form of a host reply.
Monitor monitor(int x, int y, int w, int h, double scale) {
    return Monitor(channel::Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"scale", scale}});
}

// One expected layout. All rectangles are in desktop coordinates, so a monitor's origin, even a
// negative one, is part of them.
struct BarCase {
    const char* name;
    Monitor monitor;
    QRect region;
    QRect bar;
    // Empty when the region covers the whole monitor: no ring is drawn then.
    std::optional<QRect> ring;
    // Compared only when a ring is expected; the 0 in the other rows is never read.
    int thickness;
};

TEST(RecordingLayoutTest, PlacesTheBarAboveTheRegionInsideTheMonitor) {
    const Monitor one = monitor(0, 0, 1920, 1080, 1.0);
    // A 2880 × 1620 monitor at scale 1.5 above and right of the primary one.
    const Monitor big = monitor(1920, -200, 2880, 1620, 1.5);
    // The bar is 300 × 56 with a gap of 10 at scale 1, and 450 × 84 with 15 at scale 1.5. It is
    // centred on the region and sits one gap above it: 500 + (800 − 300) / 2 = 750 and 400 − 56 −
    // 10 = 334. Without that room it goes one gap below the monitor's top, as −120 − 84 − 15 =
    // −219 is above −200 and gives −185. Sideways it is held inside the monitor: 1660 becomes 1920
    // − 300 = 1620.
    const BarCase cases[] = {
        {"full monitor", one, {0, 0, 1920, 1080}, {810, 10, 300, 56}, std::nullopt, 0},
        {"full monitor scaled",
         big,
         {1920, -200, 2880, 1620},
         {3135, -185, 450, 84},
         std::nullopt,
         0},
        {"larger than the monitor is full",
         one,
         {0, 0, 1921, 1200},
         {810, 10, 300, 56},
         std::nullopt,
         0},
        {"room above",
         one,
         {500, 400, 800, 300},
         {750, 334, 300, 56},
         QRect(500, 400, 800, 300),
         3},
        {"near the top edge",
         one,
         {500, 40, 800, 600},
         {750, 10, 300, 56},
         QRect(500, 40, 800, 600),
         3},
        {"exactly enough room",
         one,
         {500, 66, 800, 600},
         {750, 0, 300, 56},
         QRect(500, 66, 800, 600),
         3},
        {"near the top edge scaled",
         big,
         {2400, -120, 1200, 900},
         {2775, -185, 450, 84},
         QRect(2400, -120, 1200, 900),
         5},
        {"at the right edge",
         one,
         {1700, 500, 220, 300},
         {1620, 434, 300, 56},
         QRect(1700, 500, 220, 300),
         3},
        {"at the right edge scaled",
         big,
         {4700, 300, 100, 100},
         {4350, 201, 450, 84},
         QRect(4700, 300, 100, 100),
         5},
        {"at the left edge",
         big,
         {1930, 300, 100, 100},
         {1920, 201, 450, 84},
         QRect(1930, 300, 100, 100),
         5},
        // (101 − 300) / 2 truncates toward zero: −99, not −100.
        {"odd narrow region",
         one,
         {1000, 500, 101, 50},
         {901, 434, 300, 56},
         QRect(1000, 500, 101, 50),
         3},
    };
    for (const BarCase& t : cases) {
        SCOPED_TRACE(t.name);
        // No list of monitors is passed here, so the bar stays on the region's own monitor even
        // where it overlaps the region.
        const RecordingLayout layout = recordingLayout(t.monitor, t.region);
        EXPECT_EQ(layout.bar, t.bar);
        EXPECT_EQ(layout.ring, t.ring);
        if (t.ring) {
            EXPECT_EQ(layout.ringThickness, t.thickness);
        }
    }
}

// The bar must not be recorded: when it would lie over the region, it goes to another monitor.
TEST(RecordingLayoutTest, ABarOverTheRegionGoesToTheTopCentreOfAnotherMonitor) {
    const Monitor one = monitor(0, 0, 1920, 1080, 1.0);
    const Monitor big = monitor(1920, -200, 2880, 1620, 1.5);
    // The list includes the region's own monitor, so the layout has to pick one other than that.
    const std::vector<Monitor> both{one, big};
    const struct {
        const char* name;
        QRect region;
        std::vector<Monitor> monitors;
        QRect bar;
    } cases[] = {
        {"full monitor", {0, 0, 1920, 1080}, both, {3135, -185, 450, 84}},
        {"region at the top", {500, 40, 800, 600}, both, {3135, -185, 450, 84}},
        {"room above stays", {500, 400, 800, 300}, both, {750, 334, 300, 56}},
        {"one monitor stays", {0, 0, 1920, 1080}, {one}, {810, 10, 300, 56}},
    };
    // With the region's top at 40, a bar at 10 to 66 would overlap it and moves to the second
    // monitor. With that monitor absent, the bar stays at (810, 10) over the region.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(recordingLayout(one, t.region, t.monitors).bar, t.bar);
    }
}

// Edges are rounded, not sizes: 0.5 to 20.49 becomes 1 to 20, a height of 19. Reversed corners are
// put in order. A side of 2 pixels is kept and one of 1 is refused, also when clipping causes it:
// 298.6 rounds to 299, which leaves one column before 300. NaN gives nothing, while ±1e300, too
// large for an int, must still clip to the shot's full width.
TEST(SelectionInShotTest, RoundsEachEdgeThenClipsAndRefusesSlivers) {
    const struct {
        QRectF rect;
        std::optional<QRect> kept;
    } cases[] = {
        {QRectF(QPointF(0.4, 0.5), QPointF(200.6, 20.49)), QRect(0, 1, 201, 19)},
        {QRectF(QPointF(-0.5, -3), QPointF(2.5, 2)), QRect(0, 0, 3, 2)},
        {QRectF(QPointF(250, 90), QPointF(400, 200)), QRect(250, 90, 50, 10)},
        {QRectF(QPointF(50, 50), QPointF(10, 10)), QRect(10, 10, 40, 40)},
        {QRectF(0, 0, 300, 100), QRect(0, 0, 300, 100)},
        {QRectF(10, 10, 1.4, 40), std::nullopt},
        {QRectF(10, 10, 40, 1.4), std::nullopt},
        {QRectF(298.6, 10, 40, 40), std::nullopt},
        {QRectF(-50, 10, 40, 40), std::nullopt},
        {QRectF(qQNaN(), 10, 40, 40), std::nullopt},
        {QRectF(QPointF(-1e300, 10), QPointF(1e300, 20)), QRect(0, 10, 300, 10)},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.rect.x() << "," << t.rect.y() << " "
                                          << t.rect.width() << "x" << t.rect.height());
        EXPECT_EQ(selectionInShot(t.rect, 300, 100), t.kept);
    }
}

}  // namespace
}  // namespace velto
