#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

#include "host/x11/monitor_locator.h"
#include "host/x11/screen_grabber.h"
#include "host/x11/window_lister.h"
#include "host/x11/xcb_display.h"

namespace velto::host {

// A grab of the monitor under the pointer. Geometry in desktop pixels.
struct CaptureResult {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    double scale = 1.0;
    // The pointer after the grab, relative to the monitor's top-left; it may lie outside
    // the monitor by then.
    int32_t cx = 0;
    int32_t cy = 0;
    // w × h × 4 bytes, rows top down, B G R A with A = 255.
    QByteArray pixels;
    // Four integers per window, front to back (see WindowLister::list).
    std::vector<int32_t> windows;
};

// The host's screen queries on X11, on a connection of their own. Everything runs on the
// caller's thread; the only state kept between calls is the connection and the grabber's
// shared-memory segment.
class ScreenCapture {
public:
    // `displayName` null means $DISPLAY. Without a display every answer is empty but
    // complete (zero sizes, no pixels).
    explicit ScreenCapture(MonitorLocator::ScaleLookup scale = {},
                           const char* displayName = nullptr);

    CaptureResult captureCursorMonitor(uint32_t mainWindowId);
    MonitorRect cursorMonitorRect() const;
    // Always -1 on X11: an index only selects an output for a per-output capture input
    // (desktop duplication elsewhere). The recorder's X11 input grabs any rectangle of the
    // root window by offset, so it needs no output index and uses that plain input.
    static int32_t outputIndexAt(int32_t x, int32_t y);

    const XcbDisplay& display() const { return display_; }

private:
    XcbDisplay display_;
    MonitorLocator monitors_;
    ScreenGrabber grabber_;
    WindowLister windows_;
};

}  // namespace velto::host
