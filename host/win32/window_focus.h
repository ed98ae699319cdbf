#pragma once

#include <windows.h>

namespace velto::host::win32 {

// Brings window to the front with the keyboard focus, also when another program's thread has the
// foreground: this thread's input is joined to that thread's for the moment of the switch.
void forceForeground(HWND window);

}  // namespace velto::host::win32
