/*
 * Turns logical window geometry into desktop pixels, using a DPI that falls back to 96.
 */
#include "dpi_placement.h"

#include <shellscalingapi.h>

namespace velto::host::win32 {

UINT dpiAt(POINT point) {
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return dpiX;
}

DesktopRect scaledPlacement(POINT origin, SIZE size, UINT dpi) {
    const double scale = double(dpi) / USER_DEFAULT_SCREEN_DPI;
    // At 144 DPI the scale is 1.5, so an x of -5 gives -7.5 and is stored as -7.
    return {int32_t(origin.x * scale), int32_t(origin.y * scale), int32_t(size.cx * scale),
            int32_t(size.cy * scale)};
}

}  // namespace velto::host::win32
