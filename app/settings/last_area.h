#pragma once

#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

namespace velto {

// The area last confirmed on one monitor, so that the next screenshot there can take it again.
// monitor is the monitor's rectangle on the desktop (desktop pixels) and scale its scale, as they
// were then; area is in that monitor's logical units (desktop pixels / scale) from its top-left
// corner.
struct LastArea {
    QRect monitor;
    double scale = 1;
    QRectF area;

    friend bool operator==(const LastArea&, const LastArea&) = default;
};

// How many monitors keep an area; the least recently used go first.
constexpr size_t maxLastAreas = 8;

// A real monitor (positive size, a finite scale between 0.25 and 16) and an area at least one
// unit wide and high that lies inside it.
bool isUsable(const LastArea& entry);

// The area kept for a monitor of exactly this rectangle and scale; none when there is none or
// the monitor changed since.
std::optional<QRectF> lastAreaOn(const std::vector<LastArea>& areas, const QRect& monitor,
                                 double scale);

// areas with latest first, replacing the entry of a monitor at the same place, at most
// maxLastAreas long.
std::vector<LastArea> withLastArea(const std::vector<LastArea>& areas, const LastArea& latest);

}  // namespace velto
