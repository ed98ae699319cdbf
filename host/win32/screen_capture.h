#pragma once

#include "host/platform.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto::host::win32 {

// The whole monitor under the pointer (the nearest one when the pointer is on none) and its scale.
MonitorInfo cursorMonitorRect();

// Grabs of the monitor under the pointer. The bitmap the screen is copied into is kept and used
// again by the next grab of the same size once nobody holds the last grab's pixels, so a grab
// neither allocates nor touches fresh memory, and the pixels are handed out without a copy.
class ScreenCapture {
public:
    ScreenCapture();
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Copies the monitor through GDI, layered windows included, and lists the visible top-level
    // windows on it except mainWindow. When the screen cannot be copied, the pixels are black.
    ScreenGrab captureCursorMonitor(HWND mainWindow);

private:
    struct Surface;

    std::shared_ptr<Surface> surfaceFor(int32_t w, int32_t h);

    std::shared_ptr<Surface> surface_;
};

// Lists the top-level windows shown on the monitor, front to back, leaving out `except`.
std::vector<int32_t> listWindowsOn(const DesktopRect& monitor, HWND except);

// The index among the first graphics adapter's outputs of the one whose top-left corner is
// (x, y), or -1.
int32_t outputIndexAt(int32_t x, int32_t y);

}  // namespace velto::host::win32
