#pragma once

#include <algorithm>
#include <cstdint>

namespace velto::host {

// A rectangle in desktop pixels: physical pixels of the whole desktop, unscaled. Right and bottom
// are exclusive.
struct DesktopRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    int64_t right() const { return int64_t{x} + w; }
    int64_t bottom() const { return int64_t{y} + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int32_t px, int32_t py) const {
        return px >= x && py >= y && px < right() && py < bottom();
    }
    // The common part of both rectangles; empty (w or h 0) when they do not meet.
    DesktopRect intersected(const DesktopRect& o) const {
        const int64_t l = std::max<int64_t>(x, o.x);
        const int64_t t = std::max<int64_t>(y, o.y);
        const int64_t r = std::min(right(), o.right());
        const int64_t b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t) return {};
        return {int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t)};
    }
    bool operator==(const DesktopRect&) const = default;
};

}  // namespace velto::host
