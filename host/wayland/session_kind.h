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

}  // namespace velto::host
