#pragma once

#include "host/platform.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velto::host::win32 {

// The whole monitor under the pointer (the nearest one when the pointer is on none) and its scale.
MonitorInfo cursorMonitorRect();

// Copies the area r of the screen into target at (0, 0), layered windows included; false when the
// system refused, as it does while the secure desktop (lock screen, elevation prompt) is shown.
bool copyScreen(HDC target, const DesktopRect& r);
using ScreenCopy = std::function<bool(HDC target, const DesktopRect& r)>;

// Grabs of the monitor under the pointer. The bitmap the screen is copied into is kept and used
// again by the next grab of the same size once nobody holds the last grab's pixels, so a grab
// neither allocates nor touches fresh memory, and the pixels are handed out without a copy.
class ScreenCapture {
public:
    // Tests give a copy that fails.
    explicit ScreenCapture(ScreenCopy copy = copyScreen);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Copies the monitor through GDI, layered windows included, and lists the visible top-level
    // windows on it except mainWindow. When the screen cannot be copied, the pixels are black,
    // never those of an earlier grab that the reused bitmap still holds.
    ScreenGrab captureCursorMonitor(HWND mainWindow);

private:
    struct Surface;

    std::shared_ptr<Surface> surfaceFor(int32_t w, int32_t h);

    ScreenCopy copy_;
    std::shared_ptr<Surface> surface_;
};

// Lists the top-level windows shown on the monitor, front to back, leaving out `except`.
std::vector<int32_t> listWindowsOn(const DesktopRect& monitor, HWND except);

// The index among the first graphics adapter's outputs of the one whose top-left corner is
// (x, y), or -1.
int32_t outputIndexAt(int32_t x, int32_t y);

}  // namespace velto::host::win32
