#pragma once

#include <xcb/xproto.h>

namespace velto::host {

// Brings a top-level window to the front with the keyboard focus. With an EWMH window manager
// it asks the manager to activate the window as a pager would (source 2), which focus-stealing
// prevention lets through; without one it sets the input focus itself. Either way the window
// is raised. Returns once the server has handled the requests; without a display it does
// nothing.
void forceForeground(xcb_window_t window);

}  // namespace velto::host
