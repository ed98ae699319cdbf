#pragma once

#include "host/x11/key_mapping.h"
#include "host/x11/keyboard_map.h"
#include "host/x11/xcb_display.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto::host {

// Global hotkeys through passive key grabs on the root window, on a connection of its own whose
// events are read from the Qt event loop. Each hotkey is grabbed with every combination of
// NumLock and CapsLock, on every keycode that carries its keysym.
class HotkeyGrabber : public QObject {
    Q_OBJECT

public:
    explicit HotkeyGrabber(QObject* parent = nullptr);
    ~HotkeyGrabber() override;

    // Drops the hotkeys with ids 1 to 8, then grabs each complete (id, modifier flags,
    // virtual-key code) triple in order; values after the last full triple are ignored. One
    // answer per triple: false when the key cannot be expressed, another client holds it, or
    // another hotkey here already uses it.
    std::vector<bool> replace(const std::vector<int32_t>& flatKeys);

signals:
    // A grabbed chord was pressed; auto-repeat while it is held does not count.
    void hotkey(int32_t id);

private:
    struct Hotkey {
        int32_t id = 0;
        KeyChord chord;
        // The keycodes grabbed for it; empty while the key has no keycode or is held elsewhere.
        std::vector<xcb_keycode_t> keycodes;
    };
    struct KeyRelease {
        xcb_keycode_t keycode = 0;
        xcb_timestamp_t time = 0;
    };

    bool add(int32_t id, int32_t flags, int32_t virtualKey);
    bool grab(Hotkey& hotkey);
    void ungrab(Hotkey& hotkey);
    bool usesKeycodes(const std::vector<xcb_keycode_t>& keycodes, uint16_t modifiers) const;
    void regrabAll();
    void readEvents();
    void handleEvent(const xcb_generic_event_t& event);
    void handleKeyPress(const xcb_key_press_event_t& press);

    XcbDisplay display_;
    KeyboardMap keyboard_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Hotkey> hotkeys_;
    // Without detectable auto-repeat the server sends a release and a press with one timestamp
    // for every repeat; the press that follows such a release is not a new hotkey.
    KeyRelease lastRelease_;
};

}  // namespace velto::host
