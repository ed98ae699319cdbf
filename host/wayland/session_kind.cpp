/*
 * Decides from environment variables whether the session is Wayland and which Qt platform follows
 * from that; lookups go through `env`, so callers can supply their own environment.
 */
#include "session_kind.h"

#include <cstdlib>
#include <cstring>

namespace velto::host {

bool isWaylandSession(const EnvLookup& env) {
    const char* display = env("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset.
    if (display && *display) return true;
    const char* type = env("XDG_SESSION_TYPE");
    return type && std::strcmp(type, "wayland") == 0;
}

std::string windowPlatform(const EnvLookup& env) {
    const char* chosen = env("QT_QPA_PLATFORM");
    if ((chosen && *chosen) || !isWaylandSession(env)) return {};
    return "xcb";
}

bool isWaylandSession() {
    return isWaylandSession([](const char* name) { return std::getenv(name); });
}

}  // namespace velto::host
