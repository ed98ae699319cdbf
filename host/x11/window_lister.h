#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <xcb/xcb.h>

#include "host/desktop_rect.h"

namespace velto::host {

class XcbDisplay;

// Lists the visible top-level windows on a monitor for window picking. A window's bounds are
// its frame: the client's rectangle on the root extended by the window manager's decorations
// (_NET_FRAME_EXTENTS) and reduced by the invisible shadow margins client-side decorated
// windows declare (_GTK_FRAME_EXTENTS).
class WindowLister {
public:
    explicit WindowLister(const XcbDisplay& display);

    // Four integers per window, front to back: left, top, right, bottom (exclusive) of the
    // window's part on `monitor` (desktop pixels), relative to the monitor's top-left. Left
    // out: `mainWindow` (a client id; also matched as the frame the window manager put
    // around it), windows not viewable or marked hidden, windows with an empty input shape
    // (click-through overlays such as the recording border), and windows showing less than
    // 24 pixels either way on the monitor. The stacking is the window manager's client list,
    // or the root's children when it publishes none.
    std::vector<int32_t> list(const DesktopRect& monitor, xcb_window_t mainWindow) const;

    // _NET_CLIENT_LIST_STACKING, bottom to top; empty when the window manager sets none.
    std::vector<xcb_window_t> clientStacking() const;
    // The root window's children, bottom to top.
    std::vector<xcb_window_t> rootChildren() const;
    // list() over the given bottom-to-top stacking.
    std::vector<int32_t> listFrom(std::span<const xcb_window_t> bottomToTop,
                                  const DesktopRect& monitor, xcb_window_t mainWindow) const;

private:
    struct Probe;
    struct Facts;

    Probe probe(xcb_window_t window) const;
    Facts collect(const Probe& probe) const;
    xcb_window_t topLevelOf(xcb_window_t window) const;

    const XcbDisplay& display_;
    bool inputShapes_ = false;
};

}  // namespace velto::host
