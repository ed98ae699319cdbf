/*
 * Opens a connection to the X server, picks its default screen and looks up the atoms used later.
 * A failed step leaves the screen null, which ok() reports as not connected.
 */
#include "host/x11/xcb_display.h"

#include <array>
#include <cstring>

namespace velto::host {

namespace {

// Walks to the screen with the given number; null when the server has fewer screens than that.
const xcb_screen_t* screenNumber(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0 && i < number; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

}  // namespace

XcbDisplay::XcbDisplay(const char* displayName) {
    int screenIndex = 0;
    connection_ = xcb_connect(displayName, &screenIndex);
    // xcb_connect returns an object even when it fails, so the pointer is kept and the destructor
    // can release it either way.
    if (xcb_connection_has_error(connection_)) return;
    screen_ = screenNumber(connection_, screenIndex);
    if (screen_) internAtoms();
}

XcbDisplay::~XcbDisplay() {
    xcb_disconnect(connection_);
}

bool XcbDisplay::ok() const {
    return screen_ != nullptr && xcb_connection_has_error(connection_) == 0;
}

void XcbDisplay::discardQueuedEvents() const {
    if (!connection_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) std::free(event);
}

void XcbDisplay::internAtoms() {
    struct Wanted {
        const char* name;
        xcb_atom_t* atom;
    };
    const std::array wanted{
        Wanted{"_NET_CLIENT_LIST_STACKING", &atoms_.netClientListStacking},
        Wanted{"_NET_FRAME_EXTENTS", &atoms_.netFrameExtents},
        Wanted{"_GTK_FRAME_EXTENTS", &atoms_.gtkFrameExtents},
        Wanted{"_NET_WM_STATE", &atoms_.netWmState},
        Wanted{"_NET_WM_STATE_HIDDEN", &atoms_.netWmStateHidden},
    };
    // All requests go out before the first reply is read, so five atoms cost one round trip rather
    // than five. An atom whose reply is missing keeps XCB_ATOM_NONE.
    std::array<xcb_intern_atom_cookie_t, wanted.size()> cookies{};
    for (size_t i = 0; i < wanted.size(); ++i) {
        const char* name = wanted[i].name;
        cookies[i] = xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name);
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        if (reply) *wanted[i].atom = reply->atom;
    }
}

}  // namespace velto::host
