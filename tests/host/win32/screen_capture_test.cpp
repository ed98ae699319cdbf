// The GDI grab, the window list, the monitor and the display outputs under Wine's X11 driver.
#include "check.h"
#include "test_support.h"

#include "screen_capture.h"

#include <windows.h>

#include <memory>

namespace velto::host::win32 {
namespace {

// The coordinates are relative to the monitor and must lie inside it, as nothing is checked here.
// Rows follow each other without padding, 4 bytes per pixel in B,G,R,A order, and alpha must be
// 255.
bool pixelIs(const ScreenGrab& grab, int x, int y, COLORREF colour) {
    const size_t at = (size_t(y) * size_t(grab.monitor.rect.w) + size_t(x)) * 4;
    const uint8_t* p = grab.pixels.data + at;
    return p[0] == GetBValue(colour) && p[1] == GetGValue(colour) && p[2] == GetRValue(colour) &&
           p[3] == 255;
}

// The list is flat, four numbers per window. Stepping by 4 keeps a match from straddling two
// windows, and entry must hold four values, since the comparison reads as many as it has.
bool listed(const std::vector<int32_t>& windows, const std::vector<int32_t>& entry) {
    for (size_t i = 0; i + 3 < windows.size(); i += 4) {
        if (std::equal(entry.begin(), entry.end(), windows.begin() + long(i))) return true;
    }
    return false;
}

// The expected values hold when the monitor at this point is the leftmost one and has the primary
// monitor's size. A scale of 1.0 corresponds to 96 DPI.
TEST_CASE("Screen: the monitor under the pointer at 96 DPI") {
    REQUIRE(SetCursorPos(300, 200));
    const MonitorInfo m = cursorMonitorRect();
    CHECK_EQ(m.rect.x, GetSystemMetrics(SM_XVIRTUALSCREEN));
    CHECK_EQ(m.rect.w, GetSystemMetrics(SM_CXSCREEN));
    CHECK_EQ(m.rect.h, GetSystemMetrics(SM_CYSCREEN));
    CHECK_EQ(m.scale, 1.0);
}

TEST_CASE("Screen: a GDI grab holds a known window's pixels, the list holds the window") {
    // Held by pointer because the window is destroyed and created again in the middle of the case.
    auto red = std::make_unique<test::TestWindow>(RECT{100, 120, 300, 260}, RGB(229, 57, 53));
    const test::TestWindow main({400, 120, 600, 260}, RGB(20, 200, 90));
    const test::TestWindow overlay({700, 120, 800, 260}, RGB(0, 0, 255), WS_POPUP | WS_VISIBLE,
                                   WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // A layered window stays invisible until its attributes are set; 255 makes it fully opaque.
    SetLayeredWindowAttributes(overlay.get(), 0, 255, LWA_ALPHA);
    // Topmost, so that no other ordinary window covers the pixels sampled below.
    SetWindowPos(red->get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(main.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    test::pumpMessages(300);
    REQUIRE(SetCursorPos(150, 140));

    ScreenCapture screen;
    // The window passed in is left out of the list, but its pixels are still part of the picture,
    // as the checks below show.
    ScreenGrab grab = screen.captureCursorMonitor(main.get());
    REQUIRE(grab.pixels.size == size_t(grab.monitor.rect.w) * size_t(grab.monitor.rect.h) * 4);
    // This point and the next lie just inside opposite corners of the red window. Desktop
    // positions are used as picture positions, which needs a monitor with its origin at 0, 0.
    CHECK(pixelIs(grab, 101, 121, RGB(229, 57, 53)));
    CHECK(pixelIs(grab, 298, 258, RGB(229, 57, 53)));
    CHECK(pixelIs(grab, 500, 200, RGB(20, 200, 90)));
    CHECK_EQ(grab.cx, 150 - grab.monitor.rect.x);
    CHECK_EQ(grab.cy, 140 - grab.monitor.rect.y);
    // Front to back: the red window is listed, the main window and the overlay are not.
    CHECK(listed(grab.windows, {100, 120, 300, 260}));
    CHECK(!listed(grab.windows, {400, 120, 600, 260}));
    CHECK(!listed(grab.windows, {700, 120, 800, 260}));
    CHECK(grab.windows.size() % 4 == 0);

    // The bitmap is used again only once nobody holds its pixels, and shows the screen anew.
    ScreenGrab held = screen.captureCursorMonitor(main.get());
    CHECK(held.pixels.data != grab.pixels.data);
    // Kept for comparing addresses only; the memory must not be read through it once the grab is
    // released.
    const uint8_t* heldPixels = held.pixels.data;
    // Both grabs give up their pixels before the next capture; otherwise it would need yet another
    // bitmap.
    grab = {};
    held = {};
    // Removing the window changes the screen, so a reused bitmap with stale content would still
    // show red at 150, 150.
    red.reset();
    test::pumpMessages(300);
    const ScreenGrab again = screen.captureCursorMonitor(main.get());
    CHECK(again.pixels.data == heldPixels);
    CHECK(!pixelIs(again, 150, 150, RGB(229, 57, 53)));
    CHECK(pixelIs(again, 500, 200, RGB(20, 200, 90)));
    CHECK(!listed(again.windows, {100, 120, 300, 260}));

    red = std::make_unique<test::TestWindow>(RECT{100, 120, 300, 260}, RGB(229, 57, 53));
    test::pumpMessages(200);
    // Shows that the new window is listed while open, so its absence below is due to the
    // minimising.
    REQUIRE(listed(listWindowsOn(again.monitor.rect, main.get()), {100, 120, 300, 260}));
    ShowWindow(red->get(), SW_MINIMIZE);
    test::pumpMessages(100);
    CHECK(!listed(listWindowsOn(again.monitor.rect, main.get()), {100, 120, 300, 260}));
    test::note(
        "cloaking and extended frame bounds: DwmGetWindowAttribute is not implemented in "
        "Wine 8; their rules are checked on given windows");
}

TEST_CASE("Screen: a refused copy gives black, not the pixels the reused bitmap still holds") {
    const test::TestWindow red({100, 120, 300, 260}, RGB(229, 57, 53));
    SetWindowPos(red.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    test::pumpMessages(300);
    REQUIRE(SetCursorPos(150, 140));
    // The first copy succeeds; later ones are refused, as on the lock screen.
    bool refuse = false;
    // The copy function is replaceable. This one captures the flag by reference, so changing it
    // later affects the same ScreenCapture, and a refusal returns before anything is drawn into
    // the target.
    ScreenCapture screen(
        [&refuse](HDC target, const DesktopRect& r) { return !refuse && copyScreen(target, r); });
    const uint8_t* first = nullptr;
    {
        // The inner scope releases this grab, which lets the next capture use the same bitmap;
        // just the address is kept.
        const ScreenGrab grab = screen.captureCursorMonitor(nullptr);
        REQUIRE(pixelIs(grab, 150, 150, RGB(229, 57, 53)));
        first = grab.pixels.data;
    }
    refuse = true;
    const ScreenGrab failed = screen.captureCursorMonitor(nullptr);
    // Without reuse the test would prove nothing, since a new bitmap would hold no red pixels to
    // leak.
    REQUIRE(failed.pixels.data == first);  // the same bitmap, used again
    const int w = failed.monitor.rect.w;
    const int h = failed.monitor.rect.h;
    // Samples every 7th row and every 5th column to save time. The case returns at the first wrong
    // pixel, so a failure is reported once rather than for thousands of points.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5)
            if (!pixelIs(failed, x, y, RGB(0, 0, 0))) {
                CHECK(pixelIs(failed, x, y, RGB(0, 0, 0)));
                return;
            }
}

TEST_CASE("Screen: display outputs of the first adapter by top-left corner") {
    const MonitorInfo m = cursorMonitorRect();
    // The match is on the exact corner: one pixel to the right already gives -1. The result 0
    // presumes that the monitor under the pointer is the adapter's first output.
    CHECK_EQ(outputIndexAt(m.rect.x, m.rect.y), 0);
    CHECK_EQ(outputIndexAt(m.rect.x + 1, m.rect.y), -1);
    CHECK_EQ(outputIndexAt(-100000, -100000), -1);
}

}  // namespace
}  // namespace velto::host::win32
