#pragma once

#include "hotkey_registry.h"
#include "main_window_shaper.h"

#include <windows.h>

namespace velto::host::win32 {

// Hands a message of the main window to the shaper, then to the hotkeys. True when one of them
// handled it; its answer is written to *result only when there is a place for it, since the
// toolkit passes posted messages (WM_HOTKEY among them) on without one.
bool routeMainWindowMessage(const MSG& msg, MainWindowShaper& shaper, HotkeyRegistry& hotkeys,
                            LRESULT* result);

}  // namespace velto::host::win32
