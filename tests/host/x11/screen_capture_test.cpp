/*
 * Compares captures of the monitor under the pointer with grabs and window frames that the test
 * scene reads for itself. The fixture splits the screen into two monitors; each test places
 * windows, warps the pointer and then captures, in that order, because the result depends on where
 * both are at that moment. Separate tests cover windows that no longer exist and a display that
 * cannot be reached, where the results must be empty but complete.
 */
#include "host/x11/screen_capture.h"

#include <array>

#include <gtest/gtest.h>

#include "tests/host/x11/x11_test_support.h"
#include "tests/host/x11/x_test_scene.h"

namespace velto::host {
namespace {

using test::XSceneTest;

// Turns the capture's buffer into the type plainGrab returns, so the two can be compared directly.
std::vector<uint8_t> bytes(const QByteArray& pixels) {
    return {pixels.constBegin(), pixels.constEnd()};
}

// B G R A of the pixel at (x, y) of a capture, in monitor pixels.
std::array<uint8_t, 4> pixelAt(const CaptureResult& r, int32_t x, int32_t y) {
    // Rows follow each other without padding, so pixel (x, y) starts at byte 4 * (y * w + x).
    const auto* p = reinterpret_cast<const uint8_t*>(r.pixels.constData()) +
                    4 * (size_t(y) * size_t(r.w) + size_t(x));
    return {p[0], p[1], p[2], p[3]};
}

// The form in which a capture lists a window: left, top, right, bottom, clipped to the monitor and
// counted from its corner. A frame at x 937 and 300 wide, seen from a monitor starting at 960,
// runs from 0 to 277.
std::vector<int32_t> relative(const DesktopRect& r, const DesktopRect& monitor) {
    const DesktopRect part = r.intersected(monitor);
    return {part.x - monitor.x, part.y - monitor.y, int32_t(part.right() - monitor.x),
            int32_t(part.bottom() - monitor.y)};
}

double scaleByName(const std::string& name) {
    return name == "VELTO-B" ? 1.5 : 1.0;
}

// Two monitors side by side on one screen, A claiming the screen's output so that no
// automatic monitor overlaps them.
class ScreenCaptureTest : public XSceneTest {
protected:
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // monitors would be added to a scene that failed to start.
    void SetUp() override {
        XSceneTest::SetUp();
        if (HasFatalFailure()) return;
        scene.addMonitor("VELTO-A", a, true);
        scene.addMonitor("VELTO-B", b, false);
    }

    // A capture taken while the screen stays still, so that it can be compared with a grab.
    CaptureResult stableCapture(ScreenCapture& capture, uint32_t mainWindow) {
        // Equal grabs before and after the capture suggest that nothing was redrawn in between.
        // After three restless attempts the test fails and gets an empty result.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto before = scene.plainGrab(b);
            CaptureResult result = capture.captureCursorMonitor(mainWindow);
            if (scene.plainGrab(b) == before) return result;
        }
        ADD_FAILURE() << "the screen kept changing";
        return {};
    }

    const DesktopRect a{0, 0, 960, 1080};
    const DesktopRect b{960, 0, 960, 1080};
};

TEST_F(ScreenCaptureTest, CapturesTheMonitorUnderThePointerWithItsWindows) {
    // The two lower windows straddle the border at 960: the one at 937 has 23 columns on monitor
    // A, the one at 936 has 24. Just the second may be listed for A, while both appear for B. The
    // window passed as main is never expected in a list.
    const xcb_window_t inB = scene.addWindow({1200, 300, 300, 200}, 0x2040c0);
    const xcb_window_t shows23InA = scene.addWindow({937, 600, 300, 100}, 0x00c000);
    const xcb_window_t shows24InA = scene.addWindow({936, 800, 300, 100}, 0xc00000);
    const xcb_window_t main = scene.addWindow({1300, 700, 200, 200}, 0xffffff);
    ASSERT_EQ(scene.outerFrame(shows23InA).x, 937) << "the window manager moved it";
    ASSERT_EQ(scene.outerFrame(shows24InA).x, 936) << "the window manager moved it";
    scene.warpPointer(1500, 250);
    ScreenCapture capture(scaleByName);

    const CaptureResult onB = stableCapture(capture, main);
    EXPECT_EQ((std::array{onB.x, onB.y, onB.w, onB.h, onB.cx, onB.cy}),
              (std::array{960, 0, 960, 1080, 540, 250}));
    EXPECT_EQ(onB.scale, 1.5);
    EXPECT_EQ(bytes(onB.pixels), scene.plainGrab(b));
    // Screen point (1350, 400) lies inside inB, whose colour 0x2040c0 reads c0 40 20 in B G R
    // order, followed by an opaque alpha.
    EXPECT_EQ(pixelAt(onB, 1350 - 960, 400), (std::array<uint8_t, 4>{0xc0, 0x40, 0x20, 0xff}));
    // Windows are listed front to back, so the one added last comes first.
    std::vector<int32_t> expected = relative(scene.outerFrame(shows24InA), b);
    for (xcb_window_t w : {shows23InA, inB}) {
        const auto e = relative(scene.outerFrame(w), b);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(onB.windows, expected);

    scene.warpPointer(10, 20);
    const CaptureResult onA = capture.captureCursorMonitor(main);
    EXPECT_EQ((std::array{onA.x, onA.y, onA.w, onA.h, onA.cx, onA.cy}),
              (std::array{0, 0, 960, 1080, 10, 20}));
    EXPECT_EQ(onA.scale, 1.0);
    EXPECT_EQ(onA.windows, relative(scene.outerFrame(shows24InA), a));
}

struct NearestCase {
    DesktopPoint pointer;
    const char* monitor;
};

// The middle of the gap decides: 959 is 160 pixels from A's last column 799 and 161 from B's first
// column 1120, and for 960 it is the other way round.
TEST_F(ScreenCaptureTest, PointerBetweenMonitorsChoosesTheNearest) {
    // Narrow both monitors, leaving a gap from 800 to 1120.
    scene.addMonitor("VELTO-A", {0, 0, 800, 1080}, true);
    scene.addMonitor("VELTO-B", {1120, 0, 800, 1080}, false);
    ScreenCapture capture(scaleByName);
    for (const NearestCase& c :
         {NearestCase{{959, 500}, "VELTO-A"}, NearestCase{{960, 500}, "VELTO-B"},
          NearestCase{{1119, 1079}, "VELTO-B"}}) {
        scene.warpPointer(c.pointer.x, c.pointer.y);
        const MonitorRect m = capture.cursorMonitorRect();
        EXPECT_EQ(m.name, c.monitor) << c.pointer.x;
        const CaptureResult r = capture.captureCursorMonitor(0);
        // The pointer is given relative to the chosen monitor without being clamped to it: 959
        // stays 959 on A, which is 800 wide, and 960 becomes -160 on B.
        EXPECT_EQ((std::array{r.x, r.w, r.cx}), (std::array{m.x, 800, c.pointer.x - m.x}));
        EXPECT_EQ(r.pixels.size(), 800 * 1080 * 4);
    }
}

// Requests about windows that are gone answer errors, which nobody else would read.
TEST(ScreenCaptureErrorsTest, ErrorsOfVanishedWindowsDoNotPileUp) {
    ScreenCapture capture;
    ASSERT_TRUE(capture.display().ok()) << "needs an X server";
    const uint32_t gone = 0x7ffffff0;
    for (int i = 0; i < 3; ++i) capture.captureCursorMonitor(gone);
    // XCB queues the error of an unchecked request among the events, with response type 0, so
    // counting that type shows whether a capture left any behind.
    EXPECT_EQ(test::countEvents(capture.display(), 0), 0);
}

// Without a connection the capture must still return a result with every field set, so callers can
// test for a width of 0 rather than handle a failure.
TEST(ScreenCaptureWithoutDisplayTest, AnswersCompleteEmptyResults) {
    ScreenCapture capture({}, ":64999");
    const CaptureResult r = capture.captureCursorMonitor(0);
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h, r.cx, r.cy}), (std::array{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(r.pixels.isEmpty());
    EXPECT_TRUE(r.windows.empty());
    EXPECT_EQ(capture.cursorMonitorRect().w, 0);
    EXPECT_EQ(ScreenCapture::outputIndexAt(0, 0), -1);
}

}  // namespace
}  // namespace velto::host
