#pragma once

#include <functional>
#include <string>

namespace velto::host {

// Reads an environment variable; null when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// True in a Wayland session: a Wayland display is named, or the login manager says the session is
// Wayland. The program's window then runs on XWayland, which sees only X11 windows.
bool isWaylandSession(const EnvLookup& env);
bool isWaylandSession();

// The toolkit platform the window must use: "xcb" (XWayland) in a Wayland session, where the X11
// backend places and shapes the window, unless the user chose one; empty to leave the choice.
std::string windowPlatform(const EnvLookup& env);

}  // namespace velto::host
