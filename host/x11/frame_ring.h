#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <xcb/xproto.h>

namespace velto::host {

// The border drawn just outside a recorded area. `x`, `y`, `width` and `height` place the
// frame window in desktop pixels; `bands` are the top, bottom, left and right strips of the
// ring in the window's own pixels.
struct FrameRing {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    std::array<xcb_rectangle_t, 4> bands{};
};

// The ring of thickness t around the area (x, y, w, h) in desktop pixels. Empty when there is
// nothing to draw (t <= 0), when the area has a negative size, or when the window would not
// fit in X11's 16-bit coordinates.
std::optional<FrameRing> frameRing(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t);

}  // namespace velto::host
