#include "host/x11/frame_ring.h"

#include <limits>

namespace velto::host {

namespace {

bool fitsInt16(int64_t value) {
    return value >= std::numeric_limits<int16_t>::min() &&
           value <= std::numeric_limits<int16_t>::max();
}

}  // namespace

std::optional<FrameRing> frameRing(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t) {
    if (t <= 0 || w < 0 || h < 0) return std::nullopt;
    // 64-bit sums: the inputs come from the app unchecked, and every edge of the window and of
    // its bands must be a 16-bit X coordinate.
    const int64_t left = int64_t(x) - t;
    const int64_t top = int64_t(y) - t;
    const int64_t width = int64_t(w) + 2 * int64_t(t);
    const int64_t height = int64_t(h) + 2 * int64_t(t);
    if (!fitsInt16(left) || !fitsInt16(top) || !fitsInt16(width) || !fitsInt16(height)) {
        return std::nullopt;
    }
    const auto W = uint16_t(width);
    const auto H = uint16_t(height);
    const auto T = uint16_t(t);
    FrameRing ring{int16_t(left), int16_t(top), W, H, {}};
    ring.bands = {
        xcb_rectangle_t{0, 0, W, T},
        xcb_rectangle_t{0, int16_t(H - T), W, T},
        xcb_rectangle_t{0, int16_t(T), T, uint16_t(h)},
        xcb_rectangle_t{int16_t(W - T), int16_t(T), T, uint16_t(h)},
    };
    return ring;
}

}  // namespace velto::host
