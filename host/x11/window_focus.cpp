/*
 * Opens an X connection for the length of one call and looks on the root window for a running
 * window manager that lists activation among its features. Depending on the answer it sends that
 * manager a request or sets the focus directly. Raising the window and a closing round trip follow
 * on both paths.
 */
#include "host/x11/window_focus.h"

#include "host/x11/xcb_display.h"
#include "host/x11/xcb_requests.h"

#include <algorithm>

namespace velto::host {

namespace {

constexpr uint32_t kSourcePager = 2;

struct EwmhAtoms {
    xcb_atom_t supportingWmCheck;
    xcb_atom_t supported;
    xcb_atom_t activeWindow;
};

EwmhAtoms ewmhAtoms(xcb_connection_t* c) {
    const std::vector<xcb_atom_t> atoms =
        internAtoms(c, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW"});
    // Taken by position, so the names above and the fields of EwmhAtoms must stay in the same
    // order.
    return {atoms[0], atoms[1], atoms[2]};
}

// A window manager that has exited may leave its properties on the root window; only a check
// window that still exists and names itself proves a running one.
bool activationSupported(const XcbDisplay& display, const EwmhAtoms& atoms) {
    xcb_connection_t* c = display.connection();
    const std::vector<uint32_t> check =
        propertyValues(c, display.root(), atoms.supportingWmCheck, XCB_ATOM_WINDOW);
    if (check.empty()) return false;
    if (propertyValues(c, check[0], atoms.supportingWmCheck, XCB_ATOM_WINDOW) != check) {
        return false;
    }
    const std::vector<uint32_t> supported =
        propertyValues(c, display.root(), atoms.supported, XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atoms.activeWindow) != supported.end();
}

void requestActivation(const XcbDisplay& display, xcb_atom_t activeWindow, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = kSourcePager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window, where a window manager listens with these two masks; the window to
    // activate is named only inside the message.
    xcb_send_event(display.connection(), 0, display.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

}  // namespace

void forceForeground(xcb_window_t window) {
    XcbDisplay display;
    if (!display.ok() || window == XCB_WINDOW_NONE) return;
    xcb_connection_t* c = display.connection();
    const EwmhAtoms atoms = ewmhAtoms(c);
    if (activationSupported(display, atoms)) {
        requestActivation(display, atoms.activeWindow, window);
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // xcb merely queues the requests above. Waiting here gets them handled before the local
    // connection goes out of scope.
    roundTrip(c);
}

}  // namespace velto::host
