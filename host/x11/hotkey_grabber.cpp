/*
 * Turns key chords into passive grabs on the root window and emits hotkey() when one is pressed.
 * replace() sends each triple through add() and grab(), and the chords that were granted are kept
 * in hotkeys_. Events arrive through the socket notifier, or through a call queued by replace(),
 * and readEvents() passes them on one by one. A keymap change releases and renews all grabs, since
 * keycodes and lock bits may differ afterwards.
 */
#include "host/x11/hotkey_grabber.h"

#include "host/x11/xcb_requests.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace velto::host {

namespace {

// replace() drops only the ids in this range. A hotkey with id 9 stays held, so sending its chord
// again answers false.
constexpr int32_t kFirstReplacedId = 1;
constexpr int32_t kLastReplacedId = 8;

}  // namespace

HotkeyGrabber::HotkeyGrabber(QObject* parent) : QObject(parent), keyboard_(display_.connection()) {
    if (!display_.ok()) {
        qWarning("HotkeyGrabber: no X display; global hotkeys are unavailable");
        return;
    }
    const int fd = xcb_get_file_descriptor(display_.connection());
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &HotkeyGrabber::readEvents);
}

// Closing the connection releases every grab it holds.
HotkeyGrabber::~HotkeyGrabber() = default;

std::vector<bool> HotkeyGrabber::replace(const std::vector<int32_t>& flatKeys) {
    for (Hotkey& hotkey : hotkeys_) {
        // Released before the entries are erased, as ungrab() needs their keycodes.
        if (hotkey.id >= kFirstReplacedId && hotkey.id <= kLastReplacedId) ungrab(hotkey);
    }
    std::erase_if(hotkeys_, [](const Hotkey& hotkey) {
        return hotkey.id >= kFirstReplacedId && hotkey.id <= kLastReplacedId;
    });
    std::vector<bool> results;
    // Seven values give two answers: the triples start at 0 and 3, and at 6 the test 8 < 7 ends
    // the loop.
    for (size_t i = 0; i + 2 < flatKeys.size(); i += 3) {
        results.push_back(add(flatKeys[i], flatKeys[i + 1], flatKeys[i + 2]));
    }
    // The round trips above may have read key events into the queue without waking the
    // socket notifier.
    QMetaObject::invokeMethod(this, &HotkeyGrabber::readEvents, Qt::QueuedConnection);
    return results;
}

bool HotkeyGrabber::add(int32_t id, int32_t flags, int32_t virtualKey) {
    const std::optional<KeyChord> chord = chordForHotkey(flags, virtualKey);
    if (!chord || !display_.ok()) return false;
    // Stored only once grabbed, so a refused hotkey leaves no entry behind.
    Hotkey hotkey{id, *chord, {}};
    if (!grab(hotkey)) return false;
    hotkeys_.push_back(std::move(hotkey));
    return true;
}

// Grabs every keycode of the chord with every lock combination, or nothing at all.
bool HotkeyGrabber::grab(Hotkey& hotkey) {
    const std::vector<xcb_keycode_t> keycodes = keyboard_.keycodesFor(hotkey.chord.keysym);
    // During regrabAll() the hotkey is itself in hotkeys_, but its keycodes are empty by then, so
    // it does not clash with itself.
    if (keycodes.empty() || usesKeycodes(keycodes, hotkey.chord.modifiers)) return false;
    xcb_connection_t* c = display_.connection();
    std::vector<std::pair<xcb_keycode_t, uint16_t>> requested;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t keycode : keycodes) {
        for (uint16_t locks : keyboard_.lockCombinations()) {
            const uint16_t modifiers = hotkey.chord.modifiers | locks;
            requested.emplace_back(keycode, modifiers);
            // Asynchronous modes keep keyboard and pointer events flowing during the grab; a
            // synchronous one would freeze them until released. All requests go out before the
            // first answer is awaited, which spares a round trip for each.
            cookies.push_back(xcb_grab_key_checked(c, 0, display_.root(), modifiers, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::vector<std::pair<xcb_keycode_t, uint16_t>> granted;
    for (size_t i = 0; i < cookies.size(); ++i) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookies[i]));
        if (!error) granted.push_back(requested[i]);
    }
    if (granted.size() == requested.size()) {
        hotkey.keycodes = keycodes;
        return true;
    }
    // Another client may hold just one of the combinations. Those that were granted are given
    // back, so a refused chord does not stay half grabbed.
    for (const auto& [keycode, modifiers] : granted) {
        xcb_ungrab_key(c, keycode, display_.root(), modifiers);
    }
    xcb_flush(c);
    return false;
}

void HotkeyGrabber::ungrab(Hotkey& hotkey) {
    for (xcb_keycode_t keycode : hotkey.keycodes) {
        // Must see the same lock combinations as the matching grab(), so it has to run before
        // keyboard_ is reloaded.
        for (uint16_t locks : keyboard_.lockCombinations()) {
            xcb_ungrab_key(display_.connection(), keycode, display_.root(),
                           uint16_t(hotkey.chord.modifiers | locks));
        }
    }
    hotkey.keycodes.clear();
    xcb_flush(display_.connection());
}

// The server would let this client grab its own key twice and silently merge the two; a chord
// may only belong to one hotkey, as with the system's own hotkey registration.
bool HotkeyGrabber::usesKeycodes(const std::vector<xcb_keycode_t>& keycodes,
                                 uint16_t modifiers) const {
    return std::any_of(hotkeys_.begin(), hotkeys_.end(), [&](const Hotkey& hotkey) {
        return hotkey.chord.modifiers == modifiers &&
               std::find_first_of(hotkey.keycodes.begin(), hotkey.keycodes.end(), keycodes.begin(),
                                  keycodes.end()) != hotkey.keycodes.end();
    });
}

// The keycodes of a keysym, and the NumLock bit, may have moved: grab everything anew.
void HotkeyGrabber::regrabAll() {
    // All hotkeys are released before any is grabbed again; old keycodes still on record could
    // make usesKeycodes() refuse a chord that is now free.
    for (Hotkey& hotkey : hotkeys_) ungrab(hotkey);
    keyboard_.reload();
    for (Hotkey& hotkey : hotkeys_) {
        // A hotkey that fails stays in the list without keycodes: it matches no press, but is
        // tried again at the next keymap change.
        if (!grab(hotkey))
            qWarning("HotkeyGrabber: hotkey %d lost after a keymap change", hotkey.id);
    }
}

// Reads until nothing is left, as events already taken from the socket into the queue would not
// wake the notifier again.
void HotkeyGrabber::readEvents() {
    xcb_connection_t* c = display_.connection();
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) handleEvent(*event);
    // A broken connection keeps its socket readable forever.
    if (notifier_ && xcb_connection_has_error(c)) notifier_->setEnabled(false);
}

void HotkeyGrabber::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & ~0x80) {
        case XCB_KEY_PRESS:
            handleKeyPress(reinterpret_cast<const xcb_key_press_event_t&>(event));
            break;
        case XCB_KEY_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
            lastRelease_ = {release.detail, release.time};
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            // Pointer button mappings do not affect keycodes or modifiers.
            if (mapping.request != XCB_MAPPING_POINTER) regrabAll();
            break;
        }
        default:
            break;
    }
}

void HotkeyGrabber::handleKeyPress(const xcb_key_press_event_t& press) {
    // A release of keycode 38 at time 5000 followed by a press of 38 at 5000 is a repeat; a press
    // at 5090 is a new one. Each press clears the record, so a release is compared with the next
    // press only.
    const bool repeat = lastRelease_.keycode == press.detail && lastRelease_.time == press.time;
    lastRelease_ = {};
    if (repeat) return;
    // The grabs include lock bits that chord.modifiers lacks, so the raw state cannot be compared
    // directly.
    const uint16_t modifiers = keyboard_.chordModifiers(press.state);
    const auto match = std::find_if(hotkeys_.begin(), hotkeys_.end(), [&](const Hotkey& hotkey) {
        return hotkey.chord.modifiers == modifiers &&
               std::find(hotkey.keycodes.begin(), hotkey.keycodes.end(), press.detail) !=
                   hotkey.keycodes.end();
    });
    // Stays the last step: a directly connected slot may call replace(), which changes hotkeys_
    // and invalidates match.
    if (match != hotkeys_.end()) emit hotkey(match->id);
}

}  // namespace velto::host
