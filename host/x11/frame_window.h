#pragma once

#include "host/x11/frame_ring.h"
#include "host/x11/xcb_display.h"

#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <optional>

namespace velto::host {

// The red ring drawn around an area being recorded: an override-redirect window shaped to the
// ring, with an empty input shape so every click goes to the windows below, never focused and
// kept above the others, as windows raised after it are followed (it needs the toolkit's event
// loop for that). At most one ring exists in the process: showing one removes any
// other, whichever FrameWindow drew it.
class FrameWindow {
public:
    FrameWindow();
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Draws a ring of thickness t just outside the area (x, y, w, h), in desktop pixels,
    // replacing any ring shown before. Nothing is shown when the ring is empty or cannot be
    // drawn (see frameRing; also without the Shape extension, as an unshaped window would hide
    // the area and catch its clicks).
    void show(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t);
    // Removes the ring, if this object shows one.
    void hide();

private:
    struct Look {
        uint8_t depth = XCB_COPY_FROM_PARENT;
        xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
        xcb_colormap_t colormap = XCB_NONE;
        uint32_t pixel = 0;
        bool perPixelAlpha = false;
    };

    bool shapeUsable();
    Look chooseLook();
    bool compositorRuns();
    uint32_t opaquePixel();
    bool create(const FrameRing& ring, const Look& look);
    void describe();
    void shape(const FrameRing& ring);
    void destroy();
    void followStacking();
    void restackOnTop();

    XcbDisplay display_;
    std::optional<bool> shapeUsable_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_colormap_t colormap_ = XCB_NONE;
    // Reports the root's children being mapped or restacked while the ring is shown.
    std::unique_ptr<QSocketNotifier> stacking_;
};

}  // namespace velto::host
