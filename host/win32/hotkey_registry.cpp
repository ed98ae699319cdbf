#include "hotkey_registry.h"

namespace velto::host::win32 {
namespace {

// The ids the app uses; a replacement drops them all, registered or not.
constexpr int kFirstId = 1;
constexpr int kLastId = 8;

}  // namespace

std::vector<bool> HotkeyRegistry::replace(const std::vector<HotkeyBinding>& hotkeys) {
    for (int id = kFirstId; id <= kLastId; ++id) UnregisterHotKey(window_, id);
    std::vector<bool> accepted;
    accepted.reserve(hotkeys.size());
    for (const HotkeyBinding& h : hotkeys) {
        // The interface's modifier flags are those of RegisterHotKey (Alt, Ctrl, Shift, Win).
        const UINT modifiers = UINT(h.modifiers) | MOD_NOREPEAT;
        accepted.push_back(RegisterHotKey(window_, h.id, modifiers, UINT(h.key)) != 0);
    }
    return accepted;
}

std::optional<LRESULT> HotkeyRegistry::handleMessage(UINT message, WPARAM wparam) {
    if (message != WM_HOTKEY) return std::nullopt;
    if (pressed_) pressed_(int32_t(wparam));
    return 0;
}

}  // namespace velto::host::win32
