#include "flows/window_placement.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(WindowPlacement, CentresInTheDisplayUnderThePointer) {
    const DisplayArea primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const DisplayArea left{{-1280, 0, 1280, 1024}, {-1280, 24, 1280, 1000}};
    const std::vector<DisplayArea> displays{primary, left};
    const QSize window(1180, 760);
    struct Case {
        QPoint pointer;
        QPoint expected;
    };
    const std::vector<Case> cases{
        {{100, 100}, {370, 140}},    // primary: (1920-1180)/2, (1040-760)/2
        {{-10, 500}, {-1230, 144}},  // left display: -1280 + 50, 24 + 120
        {{5000, 5000}, {370, 140}},  // nowhere: the primary display
        {{-10, 1050}, {370, 140}},   // past the visible origin + full height: not the left one
    };
    for (const Case& c : cases)
        EXPECT_EQ(startRect(displays, primary, c.pointer, window), QRect(c.expected, window))
            << c.pointer.x();
}

TEST(WindowPlacement, FallsBackToTheFullAreaWithoutAVisibleArea) {
    const DisplayArea only{{0, 0, 1600, 900}, {}};
    EXPECT_EQ(startRect({only}, only, {1, 1}, {1180, 760}), QRect(210, 70, 1180, 760));
}

// Fault mended: on small screens the window no longer starts with its title bar above the top
// edge; it shrinks to the visible area and keeps the preferred size wherever that fits.
TEST(WindowPlacement, SmallScreensShrinkTheWindowToTheirVisibleArea) {
    struct Case {
        const char* name;
        DisplayArea display;
        QRect expected;
    };
    const Case cases[] = {
        {"1366 x 768 laptop with a panel",
         {{0, 0, 1366, 768}, {0, 0, 1366, 728}},
         {93, 0, 1180, 728}},
        {"1280 x 720", {{0, 0, 1280, 720}, {0, 0, 1280, 720}}, {50, 0, 1180, 720}},
        {"panel at the top", {{0, 0, 1024, 768}, {0, 32, 1024, 736}}, {0, 32, 1024, 736}},
        {"1920 x 1080 with a panel",
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
         {370, 140, 1180, 760}},
        {"room to spare", {{0, 0, 2560, 1440}, {0, 0, 2560, 1400}}, {690, 320, 1180, 760}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startRect({c.display}, c.display, {1, 40}, {1180, 760}), c.expected) << c.name;
}

}  // namespace
}  // namespace velto
