#pragma once

#include "host/desktop_rect.h"

#include <windows.h>

namespace velto::host::win32 {

// The DPI of the monitor nearest to a desktop point; 96 when the system cannot tell.
UINT dpiAt(POINT point);

// A window's place in desktop pixels from its origin and size in logical units at the given DPI:
// each product truncated, as the system places windows.
DesktopRect scaledPlacement(POINT origin, SIZE size, UINT dpi);

}  // namespace velto::host::win32
