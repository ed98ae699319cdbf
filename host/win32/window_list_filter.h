#pragma once

#include "host/desktop_rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velto::host::win32 {

// What the window list needs to know of one top-level window, as the system reported it.
struct WindowFacts {
    bool isMainWindow = false;
    bool visible = false;
    bool minimised = false;
    bool cloaked = false;
    uint32_t extendedStyle = 0;
    // The compositor's extended frame bounds, when it could tell them.
    std::optional<DesktopRect> frameBounds;
    DesktopRect windowRect;
};

// Appends the window's visible part on the monitor (left, top, right, bottom relative to the
// monitor's top-left) to entries, unless the window is the main window, hidden, minimised,
// cloaked, a click-through overlay (layered and transparent), off the monitor, or shows less than
// 24 pixels of width or height there.
void addWindowEntry(const WindowFacts& window, const DesktopRect& monitor,
                    std::vector<int32_t>& entries);

}  // namespace velto::host::win32
