/*
 * Small helpers over a plain xcb connection: looking up atoms, waiting for the server, emptying
 * the event queue and reading 32-bit properties. Replies are owned by XcbReply and freed on
 * return.
 */
#include "host/x11/xcb_requests.h"

#include "host/x11/xcb_display.h"

#include <cstring>

namespace velto::host {

std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection,
                                    std::initializer_list<const char*> names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char* name : names) {
        // Sends each request without waiting; the 0 asks the server to create an atom that does
        // not exist yet.
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    }
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

bool roundTrip(xcb_connection_t* connection) {
    // Asking for the input focus changes nothing but needs a reply, and the server answers in
    // order, so the reply proves that the earlier requests were handled.
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return reply != nullptr;
}

void discardQueuedEvents(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) std::free(event);
}

std::vector<uint32_t> propertyValues(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type) {
    constexpr uint32_t maxValues = 4096;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxValues),
        nullptr));
    // A property of another type or width is treated as absent, because its bytes would be misread
    // as 32-bit values.
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes give three values. A property longer than maxValues is cut
    // there.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace velto::host
