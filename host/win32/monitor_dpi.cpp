/*
 * Reads a monitor's effective DPI and replaces a failed call or a zero result with 96.
 */
#include "monitor_dpi.h"

#include <shellscalingapi.h>

namespace velto::host::win32 {

UINT monitorDpi(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return dpiX;
}

}  // namespace velto::host::win32
