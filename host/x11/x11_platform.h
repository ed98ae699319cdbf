#pragma once

#include "host/platform.h"

#include <memory>

namespace velto::host {

class HostWindow;

// The X11 services for the main window: the whole backend in an X11 session, and the window,
// clipboard and sound part of the Wayland one (the window runs on XWayland there).
std::unique_ptr<Platform> createX11Platform(HostWindow& window);

}  // namespace velto::host
