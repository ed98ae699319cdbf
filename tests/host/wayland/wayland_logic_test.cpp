/*
 * Checks the parts of the Wayland support that turn plain values into an answer: which session and
 * window platform apply, where a monitor lies in a desktop picture, how its pixels are laid out,
 * and how portal paths, leftover screenshots and repeated presses are judged. Each test passes its
 * environment, rectangles, paths or times in as arguments, so the results do not depend on the
 * desktop the tests run on. Where a table drives a test, a loop at the end runs every row and
 * prints something from the row when it fails.
 */
#include "desktop_cut.h"
#include "monitor_picture.h"
#include "portal_request.h"
#include "portal_screenshot.h"
#include "press_filter.h"
#include "session_kind.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velto::host {
namespace {

// An empty answer is expected in two situations: nothing in the environment points to Wayland, or
// QT_QPA_PLATFORM already holds a value. A QT_QPA_PLATFORM that is set but empty counts as no
// choice, so the fourth row still gets xcb, Qt's X11 plugin.
TEST(SessionKind, TheWindowStaysOnXWaylandUnlessTheUserChoseAPlatform) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* platform;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"XDG_SESSION_TYPE", "x11"}}, ""},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, "xcb"},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}}, ""},
    };
    for (const Case& c : cases) {
        // The lookup behaves like getenv: null for a missing name, "" for one set to nothing, so
        // the rows can tell the two apart. The pointer it returns lives as long as the row's map.
        const std::string platform = windowPlatform([&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(platform, c.platform) << c.env.size();
    }
}

// Either variable is enough, and WAYLAND_DISPLAY wins over a session type that says otherwise, as
// in the tty row. An empty WAYLAND_DISPLAY does not count.
TEST(SessionKind, WaylandDisplayOrSessionTypeChoosesWayland) {
    struct Case {
        std::map<std::string, std::string> env;
        bool wayland;
    };
    const Case cases[] = {
        {{}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"WAYLAND_DISPLAY", ""}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}}, true},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
        {{{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true},
    };
    for (const Case& c : cases) {
        const bool wayland = isWaylandSession([&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(wayland, c.wayland) << c.env.size();
    }
}

// The scale comes from the picture's size against the box around all outputs, and offsets count
// from that box's corner. Two outputs side by side span 3200x1080, so a 6400x2160 picture has
// scale 2 and the monitor at x 1920 is cut from x 3840. With an output at -1280, that output's cut
// starts at x 0.
TEST(DesktopCut, MonitorIsCutOutOfTheDesktopPictureByLayoutAndScale) {
    const std::vector<DesktopRect> sideBySide{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    struct Case {
        const char* what;
        std::vector<DesktopRect> outputs;
        DesktopRect monitor;
        int32_t pw, ph;
        std::optional<DesktopRect> cut;
    };
    const Case cases[] = {
        {"first of two at scale 1",
         sideBySide,
         {0, 0, 1920, 1080},
         3200,
         1080,
         DesktopRect{0, 0, 1920, 1080}},
        {"second of two at scale 1",
         sideBySide,
         {1920, 0, 1280, 720},
         3200,
         1080,
         DesktopRect{1920, 0, 1280, 720}},
        {"picture rendered at scale 2",
         sideBySide,
         {1920, 0, 1280, 720},
         6400,
         2160,
         DesktopRect{3840, 0, 2560, 1440}},
        {"layout not starting at 0",
         {{-1280, 200, 1280, 720}, {0, 0, 1920, 1080}},
         {-1280, 200, 1280, 720},
         3200,
         1080,
         DesktopRect{0, 200, 1280, 720}},
        {"fractional scale rounds edges",
         {{0, 0, 1000, 500}, {1000, 0, 1000, 500}},
         {1000, 0, 1000, 500},
         3000,
         750,
         DesktopRect{1500, 0, 1500, 750}},
        {"no outputs known: the whole picture",
         {},
         {5, 5, 10, 10},
         800,
         600,
         DesktopRect{0, 0, 800, 600}},
        {"monitor outside the layout", sideBySide, {4000, 0, 100, 100}, 3200, 1080, std::nullopt},
        {"empty picture", sideBySide, {0, 0, 1920, 1080}, 0, 1080, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitorInPicture(c.outputs, c.monitor, c.pw, c.ph), c.cut) << c.what;
}

TEST(MonitorPicture, OutputIsFoundByTopLeftThenByCentre) {
    const std::vector<WaylandOutput> outputs{{"A", {0, 0, 1920, 1080}, 1},
                                             {"B", {1920, 0, 1280, 720}, 2}};
    EXPECT_EQ(outputForMonitor(outputs, {1920, 0, 1280, 720}), 1u);
    // No output starts at 10,10, so the centre decides: 60,60 lies inside A.
    EXPECT_EQ(outputForMonitor(outputs, {10, 10, 100, 100}), 0u);
    EXPECT_EQ(outputForMonitor(outputs, {5000, 0, 100, 100}), std::nullopt);
    EXPECT_EQ(outputForMonitor({}, {0, 0, 100, 100}), std::nullopt);
}

TEST(MonitorPicture, PixelsAreOpaqueBgraAtTheMonitorSize) {
    QImage picture(4, 2, QImage::Format_ARGB32);
    // Alpha 0 on purpose: the colour must come through unchanged while the result turns opaque.
    picture.fill(QColor(10, 20, 30, 0));
    const QImage same = toMonitorPixels(picture, {0, 0, 4, 2});
    ASSERT_EQ(same.format(), QImage::Format_RGB32);
    EXPECT_EQ(same.size(), QSize(4, 2));
    // RGB32 keeps each pixel as a 32-bit 0xffRRGGBB value, which a little-endian machine stores as
    // blue, green, red, 255.
    const uchar* p = same.constBits();
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 255);
    const QImage reduced = toMonitorPixels(picture, {0, 0, 2, 1});
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    EXPECT_EQ(reduced.size(), QSize(2, 1));
}

TEST(PortalRequest, PathNamesTheSenderAndToken) {
    // The sender's leading colon is dropped and its dot becomes an underscore, so :1.42 gives
    // 1_42. Tokens must differ between calls, or two requests from one connection would share a
    // path.
    EXPECT_EQ(portalRequestPath(":1.42", "velto7_1"),
              "/org/freedesktop/portal/desktop/request/1_42/velto7_1");
    EXPECT_NE(PortalRequest::newToken(), PortalRequest::newToken());
}

// Only paths are compared, as none of these files is ever created. The copy must sit directly in
// the folder, not in a subfolder; a "/./" or a trailing slash makes no difference.
TEST(PortalScreenshot, OnlyTheCopyInThePicturesFolderIsRemoved) {
    QTemporaryDir home;
    const QString pictures = home.filePath("Pictures");
    EXPECT_TRUE(isPortalCopyToRemove(pictures + "/Screenshot.png", pictures));
    EXPECT_TRUE(isPortalCopyToRemove(pictures + "/./Screenshot.png", pictures + "/"));
    EXPECT_FALSE(isPortalCopyToRemove(pictures + "/Trips/Screenshot.png", pictures));
    EXPECT_FALSE(isPortalCopyToRemove("/tmp/out.png", pictures));
    EXPECT_FALSE(isPortalCopyToRemove("/tmp/out.png", QString()));
}

// Times are passed in, so the test never sleeps. A repeat of 1 after 100 ms is dropped, a 2 at
// that same moment is a press of its own, and a 1 at 400 ms is accepted again.
TEST(PressFilter, ASecondReportOfOnePressIsDropped) {
    PressFilter filter;
    const auto t0 = PressFilter::Clock::now();
    EXPECT_TRUE(filter.accept(1, t0));
    EXPECT_FALSE(filter.accept(1, t0 + std::chrono::milliseconds(100)));
    EXPECT_TRUE(filter.accept(2, t0 + std::chrono::milliseconds(100)));
    EXPECT_TRUE(filter.accept(1, t0 + std::chrono::milliseconds(400)));
}

}  // namespace
}  // namespace velto::host
