#pragma once

#include <vector>

namespace velto {

// The ids the host sends back when a global hotkey is pressed.
enum HotkeyId : int { screenshotHotkey = 1, recordingHotkey = 2, printScreenHotkey = 3 };

// What the host registers, three integers per hotkey: id, modifier flags (Ctrl = 2, Shift = 4)
// and virtual-key code. Ctrl+Shift+A, Ctrl+Shift+E and Print Screen.
inline std::vector<int> hotkeyTable() {
    return {screenshotHotkey, 6, 65, recordingHotkey, 6, 69, printScreenHotkey, 0, 44};
}

}  // namespace velto
