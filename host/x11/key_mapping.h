#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xproto.h>

namespace velto::host {

// Modifier flags of a hotkey as the app sends them (the Windows hotkey flags).
inline constexpr int32_t kHotkeyAlt = 0x1;
inline constexpr int32_t kHotkeyControl = 0x2;
inline constexpr int32_t kHotkeyShift = 0x4;
inline constexpr int32_t kHotkeyWin = 0x8;
// Asks for no auto-repeat; X11 grabs never repeat a hotkey, so it adds nothing there.
inline constexpr int32_t kHotkeyNoRepeat = 0x4000;

// A hotkey in X terms: a core modifier mask (Shift, Control, Mod1 for Alt, Mod4 for the
// Windows key) and the keysym of the key, before any lock modifier.
struct KeyChord {
    uint16_t modifiers = 0;
    xcb_keysym_t keysym = 0;

    bool operator==(const KeyChord&) const = default;
};

// Empty when the flags carry a bit that has no X meaning.
std::optional<uint16_t> modifiersForHotkeyFlags(int32_t flags);
// Empty for a virtual-key code without a keysym here. The letter codes give the lower-case
// keysyms; the punctuation codes follow the US layout, as on Windows.
std::optional<xcb_keysym_t> keysymForVirtualKey(int32_t virtualKey);
// Both of the above; empty when either is.
std::optional<KeyChord> chordForHotkey(int32_t flags, int32_t virtualKey);

}  // namespace velto::host
