/*
 * Answers screen queries by finding the monitor under the pointer first and handing that one
 * rectangle to both the pixel grab and the window listing, so that the image and the window bounds
 * share an origin.
 */
#include "host/x11/screen_capture.h"

namespace velto::host {

ScreenCapture::ScreenCapture(MonitorLocator::ScaleLookup scale, const char* displayName)
    : display_(displayName),
      monitors_(display_, std::move(scale)),
      grabber_(display_),
      windows_(display_) {}

CaptureResult ScreenCapture::captureCursorMonitor(uint32_t mainWindowId) {
    const MonitorRect monitor = monitors_.cursorMonitor();
    CaptureResult result{monitor.x, monitor.y, monitor.w, monitor.h, monitor.scale, 0, 0, {}, {}};
    result.pixels = grabber_.grab(monitor.rect());
    result.windows = windows_.list(monitor.rect(), mainWindowId);
    const DesktopPoint pointer = monitors_.pointer();
    // Negative once the pointer has moved off the left side: at desktop x 1900 with the monitor
    // starting at 1920, cx is -20.
    result.cx = pointer.x - monitor.x;
    result.cy = pointer.y - monitor.y;
    // Windows that vanished during the grab leave errors behind, and nobody else reads them.
    display_.discardQueuedEvents();
    return result;
}

MonitorRect ScreenCapture::cursorMonitorRect() const {
    const MonitorRect monitor = monitors_.cursorMonitor();
    display_.discardQueuedEvents();
    return monitor;
}

int32_t ScreenCapture::outputIndexAt(int32_t, int32_t) {
    return -1;
}

}  // namespace velto::host
