/*
 * Translates Windows-style hotkey flags and virtual-key codes into an X modifier mask and keysym.
 * chordForHotkey() joins the two lookups, which are pure functions over constant tables and share
 * no state.
 */
#include "host/x11/key_mapping.h"

#include <X11/keysym.h>

namespace velto::host {

namespace {

// Virtual-key codes that run in step with their keysyms.
struct KeyRange {
    int32_t firstVirtualKey;
    int32_t lastVirtualKey;
    xcb_keysym_t firstKeysym;
};

// A range fits only where both numberings rise by one per key over its whole length. Both ends are
// included: 0x70 to 0x87 is 24 keys.
constexpr KeyRange kRanges[] = {
    {0x30, 0x39, XK_0},     // digits
    {0x41, 0x5A, XK_a},     // letters
    {0x60, 0x69, XK_KP_0},  // numpad digits
    {0x70, 0x87, XK_F1},    // F1 to F24
};

struct SingleKey {
    int32_t virtualKey;
    xcb_keysym_t keysym;
};

// No code here falls within a range above, so the order of the two searches does not affect the
// result.
constexpr SingleKey kSingles[] = {
    {0x08, XK_BackSpace},  {0x09, XK_Tab},         {0x0D, XK_Return},    {0x13, XK_Pause},
    {0x1B, XK_Escape},     {0x20, XK_space},       {0x21, XK_Prior},     {0x22, XK_Next},
    {0x23, XK_End},        {0x24, XK_Home},        {0x25, XK_Left},      {0x26, XK_Up},
    {0x27, XK_Right},      {0x28, XK_Down},        {0x2C, XK_Print},     {0x2D, XK_Insert},
    {0x2E, XK_Delete},     {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},   {0xBA, XK_semicolon}, {0xBB, XK_equal},
    {0xBC, XK_comma},      {0xBD, XK_minus},       {0xBE, XK_period},    {0xBF, XK_slash},
    {0xC0, XK_grave},      {0xDB, XK_bracketleft}, {0xDC, XK_backslash}, {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

}  // namespace

std::optional<uint16_t> modifiersForHotkeyFlags(int32_t flags) {
    constexpr int32_t known =
        kHotkeyAlt | kHotkeyControl | kHotkeyShift | kHotkeyWin | kHotkeyNoRepeat;
    // An unknown bit refuses the whole hotkey, rather than grabbing a chord with fewer modifiers
    // than asked for. kHotkeyNoRepeat is accepted but sets no mask bit: 0x4003 gives Mod1 and
    // Control.
    if ((flags & ~known) != 0) return std::nullopt;
    uint16_t mask = 0;
    if (flags & kHotkeyAlt) mask |= XCB_MOD_MASK_1;
    if (flags & kHotkeyControl) mask |= XCB_MOD_MASK_CONTROL;
    if (flags & kHotkeyShift) mask |= XCB_MOD_MASK_SHIFT;
    if (flags & kHotkeyWin) mask |= XCB_MOD_MASK_4;
    return mask;
}

std::optional<xcb_keysym_t> keysymForVirtualKey(int32_t virtualKey) {
    for (const KeyRange& range : kRanges) {
        if (virtualKey >= range.firstVirtualKey && virtualKey <= range.lastVirtualKey) {
            // For 0x43 the offset from 0x41 is 2, so the result is XK_a + 2, which is XK_c.
            return range.firstKeysym + xcb_keysym_t(virtualKey - range.firstVirtualKey);
        }
    }
    for (const SingleKey& key : kSingles) {
        if (key.virtualKey == virtualKey) return key.keysym;
    }
    return std::nullopt;
}

std::optional<KeyChord> chordForHotkey(int32_t flags, int32_t virtualKey) {
    const std::optional<uint16_t> modifiers = modifiersForHotkeyFlags(flags);
    const std::optional<xcb_keysym_t> keysym = keysymForVirtualKey(virtualKey);
    // Tests for presence, not for zero: flags of 0 give an empty mask and a valid chord without
    // modifiers.
    if (!modifiers || !keysym) return std::nullopt;
    return KeyChord{*modifiers, *keysym};
}

}  // namespace velto::host
