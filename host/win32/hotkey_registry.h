#pragma once

#include "host/platform.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

namespace velto::host::win32 {

// The app's global hotkeys, registered for the main window and reported through a callback.
class HotkeyRegistry {
public:
    explicit HotkeyRegistry(HWND window) : window_(window) {}

    // Drops the hotkeys with ids 1 to 8, then registers these in order, without repeats while a
    // key is held; true for each one the system accepted (false when another program has it).
    std::vector<bool> replace(const std::vector<HotkeyBinding>& hotkeys);
    void onPressed(std::function<void(int32_t id)> pressed) { pressed_ = std::move(pressed); }
    // Reports WM_HOTKEY; empty for every other message.
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wparam);

private:
    HWND window_;
    std::function<void(int32_t)> pressed_;
};

}  // namespace velto::host::win32
