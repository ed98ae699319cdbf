#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <xcb/xcb.h>

namespace velto::host {

// Interns the atoms in one round trip, in the order given; XCB_ATOM_NONE for any that failed.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection,
                                    std::initializer_list<const char*> names);
// Waits until the server has handled every request sent so far; false on a broken connection.
bool roundTrip(xcb_connection_t* connection);
// Drops the events and errors already read from the server. The window services select no
// events and check what they need, so anything left there is of no use and only piles up.
void discardQueuedEvents(xcb_connection_t* connection);
// The 32-bit values of a window's property of the given type; empty when it is absent.
std::vector<uint32_t> propertyValues(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type);

}  // namespace velto::host
