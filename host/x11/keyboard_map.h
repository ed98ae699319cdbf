#pragma once

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace velto::host {

// The server's keyboard mapping as global key grabs need it: the keycodes that carry a keysym
// and the modifier bit that NumLock sets. Reload it when the server announces a new mapping.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t* connection);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    void reload();
    // Every keycode that produces the keysym at some level; empty when none does.
    std::vector<xcb_keycode_t> keycodesFor(xcb_keysym_t keysym) const;
    // The combinations of NumLock and CapsLock a grab must cover so that a lock that happens to
    // be on never hides a hotkey.
    std::vector<uint16_t> lockCombinations() const;
    // The modifiers of an event's state that pick a hotkey: no locks, buttons or keyboard group.
    uint16_t chordModifiers(uint16_t state) const;

private:
    uint16_t findNumLockMask() const;

    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_ = nullptr;
    uint16_t numLockMask_ = 0;
};

}  // namespace velto::host
