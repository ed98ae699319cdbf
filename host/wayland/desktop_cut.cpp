/*
 * Finds a monitor's pixels in a desktop picture by scaling its edges from the box around all
 * outputs to the picture and clipping the result.
 */
#include "desktop_cut.h"

#include <algorithm>
#include <cmath>

namespace velto::host {

std::optional<DesktopRect> monitorInPicture(const std::vector<DesktopRect>& outputs,
                                            const DesktopRect& monitor, int32_t pictureW,
                                            int32_t pictureH) {
    if (pictureW <= 0 || pictureH <= 0) return std::nullopt;
    if (outputs.empty()) return DesktopRect{0, 0, pictureW, pictureH};
    // The box need not start at 0: an output left of or above the origin has negative coordinates,
    // so left and top are subtracted before scaling.
    int64_t left = outputs.front().x, top = outputs.front().y;
    int64_t right = outputs.front().right(), bottom = outputs.front().bottom();
    for (const DesktopRect& o : outputs) {
        left = std::min<int64_t>(left, o.x);
        top = std::min<int64_t>(top, o.y);
        right = std::max(right, o.right());
        bottom = std::max(bottom, o.bottom());
    }
    if (right <= left || bottom <= top) return std::nullopt;
    // Two outputs 1920 wide, side by side in a picture 5760 wide, give 5760 / 3840 = 1.5, so the
    // second spans 2880 to 5760.
    const double sx = double(pictureW) / double(right - left);
    const double sy = double(pictureH) / double(bottom - top);
    // Edges are rounded, not sizes, so that neighbouring monitors meet with no gap and no overlap.
    const auto edge = [](double v) { return int64_t(std::lround(v)); };
    const int64_t l = edge(double(monitor.x - left) * sx);
    const int64_t t = edge(double(monitor.y - top) * sy);
    const int64_t r = edge(double(monitor.right() - left) * sx);
    const int64_t b = edge(double(monitor.bottom() - top) * sy);
    const int64_t cl = std::max<int64_t>(l, 0), ct = std::max<int64_t>(t, 0);
    const int64_t cr = std::min<int64_t>(r, pictureW), cb = std::min<int64_t>(b, pictureH);
    if (cr <= cl || cb <= ct) return std::nullopt;
    // Clipped edges lie between 0 and the picture's size, so narrowing to 32 bits loses nothing.
    const DesktopRect cut{int32_t(cl), int32_t(ct), int32_t(cr - cl), int32_t(cb - ct)};
    return cut;
}

}  // namespace velto::host
