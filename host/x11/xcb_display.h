#pragma once

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace velto::host {

// Owner of a reply or other block that libxcb allocated with malloc.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Atoms the X11 capture services read, interned once per connection.
struct XcbAtoms {
    xcb_atom_t netClientListStacking = XCB_ATOM_NONE;
    xcb_atom_t netFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
};

// One connection to the X server with its default screen and the atoms the services need.
// The capture services use their own connection rather than the toolkit's, so they work
// without a GUI platform and never disturb the toolkit's event queue.
class XcbDisplay {
public:
    // Connects to `displayName`, or to $DISPLAY when it is null.
    explicit XcbDisplay(const char* displayName = nullptr);
    ~XcbDisplay();
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;

    // False when the connection could not be made or has broken since; every request on a
    // broken connection answers nothing, so callers fall back to their empty results.
    bool ok() const;
    xcb_connection_t* connection() const { return connection_; }
    // Null when not connected.
    const xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : xcb_window_t{XCB_WINDOW_NONE}; }
    const XcbAtoms& atoms() const { return atoms_; }
    // Drops what the server sent unasked: errors of requests about windows that vanished
    // meanwhile. Only for connections that select no events.
    void discardQueuedEvents() const;

private:
    void internAtoms();

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    XcbAtoms atoms_;
};

}  // namespace velto::host
