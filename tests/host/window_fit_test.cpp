// The main window given back its place after a capture or a recording stays reachable when the
// monitors changed meanwhile.
#include "window_fit.h"

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// Fault mended: a window saved on a large monitor came back larger than a smaller one, its title
// bar above the top edge where it cannot be dragged.
TEST(WindowFit, TheRestoredWindowFitsTheWorkAreaAndKeepsItsSizeWhereItFits) {
    const QRect centredOnFullHd(370, 140, 1180, 760);
    struct Case {
        const char* name;
        QRect window;
        QRect workArea;
        QRect expected;
    };
    const Case cases[] = {
        {"1920 x 1080 with a panel: unchanged",
         centredOnFullHd,
         {0, 0, 1920, 1040},
         centredOnFullHd},
        {"1920 x 1080 without a panel: unchanged",
         centredOnFullHd,
         {0, 0, 1920, 1080},
         centredOnFullHd},
        {"1366 x 768 laptop, work area 1366 x 728",
         centredOnFullHd,
         {0, 0, 1366, 728},
         {186, 0, 1180, 728}},
        {"1280 x 720", centredOnFullHd, {0, 0, 1280, 720}, {100, 0, 1180, 720}},
        {"panel at the top of a small monitor",
         centredOnFullHd,
         {0, 32, 1024, 736},
         {0, 32, 1024, 736}},
        {"title bar above the top edge",
         {100, -50, 1180, 760},
         {0, 0, 1920, 1040},
         {100, 0, 1180, 760}},
        {"past the right and bottom edges",
         {1000, 600, 1180, 760},
         {0, 0, 1920, 1040},
         {740, 280, 1180, 760}},
        {"a second monitor on the left",
         {-1500, 300, 1180, 760},
         {-1280, 24, 1280, 1000},
         {-1280, 264, 1180, 760}},
        {"work area unknown: unchanged", centredOnFullHd, {}, centredOnFullHd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitToWorkArea(c.window, c.workArea), c.expected) << c.name;
}

}  // namespace
}  // namespace velto::host
