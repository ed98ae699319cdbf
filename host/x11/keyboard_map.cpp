/*
 * Turns keysyms into the keycodes a grab needs, and event states into the modifiers that identify
 * a hotkey. Both rest on a snapshot of the server's mapping, the symbol table and the NumLock bit,
 * which a reload replaces together. Queries in between use that snapshot, so they keep giving old
 * answers until the next reload.
 */
#include "host/x11/keyboard_map.h"

#include "host/x11/xcb_display.h"

#include <X11/keysym.h>

#include <algorithm>

namespace velto::host {

KeyboardMap::KeyboardMap(xcb_connection_t* connection) : connection_(connection) {
    reload();
}

KeyboardMap::~KeyboardMap() {
    xcb_key_symbols_free(symbols_);
}

void KeyboardMap::reload() {
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
    // Must follow the new table, because the search looks up NumLock's keycodes in symbols_.
    numLockMask_ = findNumLockMask();
}

std::vector<xcb_keycode_t> KeyboardMap::keycodesFor(xcb_keysym_t keysym) const {
    if (!symbols_) return {};
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_, keysym));
    std::vector<xcb_keycode_t> keycodes;
    // The array ends with XCB_NO_SYMBOL; a null array gives an empty result.
    for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        keycodes.push_back(*code);
    }
    return keycodes;
}

std::vector<uint16_t> KeyboardMap::lockCombinations() const {
    std::vector<uint16_t> combinations{0, XCB_MOD_MASK_LOCK};
    // Without a separate NumLock bit, the two CapsLock states are all there is to cover, and
    // adding more would only repeat them.
    if (numLockMask_ != 0 && numLockMask_ != XCB_MOD_MASK_LOCK) {
        combinations.push_back(numLockMask_);
        combinations.push_back(uint16_t(numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    return combinations;
}

uint16_t KeyboardMap::chordModifiers(uint16_t state) const {
    constexpr uint16_t allModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                      XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                      XCB_MOD_MASK_5;
    // With NumLock on Mod2 (16), a state of 22 (Control 4, Lock 2, Mod2 16) gives 4.
    return uint16_t(state & allModifiers & ~numLockMask_);
}

uint16_t KeyboardMap::findNumLockMask() const {
    const std::vector<xcb_keycode_t> numLock = keycodesFor(XK_Num_Lock);
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (numLock.empty() || !reply) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        const xcb_keycode_t* first = codes + modifier * perModifier;
        const bool holdsNumLock = std::any_of(first, first + perModifier, [&](xcb_keycode_t c) {
            // Zero marks an unused slot in the modifier table, not a key.
            return c != 0 && std::find(numLock.begin(), numLock.end(), c) != numLock.end();
        });
        // Rows follow the order of the mask bits, Shift first, so a match in row 4 gives 16, which
        // is Mod2.
        if (holdsNumLock) return uint16_t(1u << modifier);
    }
    return 0;
}

}  // namespace velto::host
