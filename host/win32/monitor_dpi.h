#pragma once

#include <windows.h>

namespace velto::host::win32 {

// A monitor's effective DPI (96 at a scale of 1.0, 144 at 1.5); 96 when the system cannot tell.
// The program is per-monitor DPI aware, so this is the monitor's own value.
UINT monitorDpi(HMONITOR monitor);

}  // namespace velto::host::win32
