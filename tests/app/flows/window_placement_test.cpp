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
        EXPECT_EQ(centredPosition(displays, primary, c.pointer, window), c.expected)
            << c.pointer.x();
}

TEST(WindowPlacement, FallsBackToTheFullAreaWithoutAVisibleArea) {
    const DisplayArea only{{0, 0, 1600, 900}, {}};
    EXPECT_EQ(centredPosition({only}, only, {1, 1}, {1180, 760}), QPoint(210, 70));
}

}  // namespace
}  // namespace velto
