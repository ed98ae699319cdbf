/*
 * Decides which stored area a new screenshot on a monitor may start from. withLastArea() builds a
 * new list around the latest area and leaves its input untouched, and lastAreaOn() searches such a
 * list, running isUsable() on a match before returning its area.
 */
#include "last_area.h"

#include <cmath>

namespace velto {
namespace {

// Rounding of the logical edges may leave an area a hair outside its monitor.
constexpr double edgeSlack = 0.5;

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

}  // namespace

bool isUsable(const LastArea& e) {
    if (e.monitor.width() <= 0 || e.monitor.height() <= 0) return false;
    if (!std::isfinite(e.scale) || e.scale < 0.25 || e.scale > 16) return false;
    if (!finite(e.area) || e.area.width() < 1 || e.area.height() < 1) return false;
    // Desktop pixels become logical units: a monitor 3840 wide at scale 2 is 1920 units wide, so a
    // right edge up to 1920.5 passes.
    const double w = e.monitor.width() / e.scale, h = e.monitor.height() / e.scale;
    return e.area.left() >= -edgeSlack && e.area.top() >= -edgeSlack &&
           e.area.right() <= w + edgeSlack && e.area.bottom() <= h + edgeSlack;
}

std::optional<QRectF> lastAreaOn(const std::vector<LastArea>& areas, const QRect& monitor,
                                 double scale) {
    for (const LastArea& e : areas)
        if (e.monitor == monitor && e.scale == scale && isUsable(e)) return e.area;
    return std::nullopt;
}

std::vector<LastArea> withLastArea(const std::vector<LastArea>& areas, const LastArea& latest) {
    std::vector<LastArea> out{latest};
    for (const LastArea& e : areas) {
        if (out.size() == maxLastAreas) break;
        // Comparing only the corner lets a monitor whose resolution or scale changed replace its
        // old entry.
        if (e.monitor.topLeft() != latest.monitor.topLeft()) out.push_back(e);
    }
    return out;
}

}  // namespace velto
