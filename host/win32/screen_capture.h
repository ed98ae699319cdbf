#pragma once

#include "host/platform.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace velto::host::win32 {

// A grab of the monitor under the pointer, with the windows shown on it.
struct CaptureResult {
    MonitorInfo monitor;
    // The pointer after the grab, relative to the monitor's top-left.
    int32_t cx = 0;
    int32_t cy = 0;
    // w × h × 4 bytes, rows from the top, B,G,R,A with A = 255.
    std::vector<uint8_t> pixels;
    // Four values per window (left, top, right, bottom relative to the monitor), front to back.
    std::vector<int32_t> windows;
};

// The whole monitor under the pointer (the nearest one when the pointer is on none) and its scale.
MonitorInfo cursorMonitorRect();

// Copies the monitor under the pointer through GDI, layered windows included, and lists the
// visible top-level windows on it except mainWindow. When the screen cannot be copied, the pixels
// are black.
CaptureResult captureCursorMonitor(HWND mainWindow);

// Lists the top-level windows shown on the monitor, front to back, leaving out `except`.
std::vector<int32_t> listWindowsOn(const DesktopRect& monitor, HWND except);

// The index among the first graphics adapter's outputs of the one whose top-left corner is
// (x, y), or -1.
int32_t outputIndexAt(int32_t x, int32_t y);

}  // namespace velto::host::win32
