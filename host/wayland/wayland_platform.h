#pragma once

#include "global_shortcuts.h"
#include "host/platform.h"
#include "screen_cast.h"
#include "wayland_outputs.h"

#include <memory>

namespace velto::host {

// The Wayland backend over the X11 one, which keeps the window on XWayland. Pictures of the screen
// come from `outputs` where it copies the screen, else from the desktop's Screenshot portal;
// hotkeys from XWayland's grabs and, when given, the desktop's global `shortcuts`; a recording's
// pictures from the desktop's `cast` (without one, a recording cannot start).
std::unique_ptr<Platform> createWaylandPlatform(std::unique_ptr<Platform> x11,
                                                std::unique_ptr<WaylandOutputs> outputs,
                                                std::unique_ptr<GlobalShortcuts> shortcuts,
                                                std::unique_ptr<ScreenCast> cast = nullptr);

}  // namespace velto::host
