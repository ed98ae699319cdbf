/*
 * Works out where the record bar and the outline ring go, by plain arithmetic on desktop pixels.
 * Logical sizes are first scaled for the recorded monitor, then the bar is placed and pushed back
 * inside that monitor. The overlap test comes last because pushing the bar back can itself move it
 * onto the region.
 */
#include "record_bar_geometry.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

constexpr int barWidth = 300, barHeight = 56, barMargin = 10, ringWidth = 3;  // logical pixels

// Halves round away from zero: the ring's 3 logical pixels at scale 1.5 give 4.5 and become 5.
int scaled(int logical, double scale) {
    return int(std::lround(logical * scale));
}

QRect rectOf(const Monitor& m) {
    return QRect(int(m.x()), int(m.y()), int(m.w()), int(m.h()));
}

// The bar at the top centre of a monitor.
QRect topCentre(const Monitor& monitor) {
    const double s = monitor.scale();
    const QRect m = rectOf(monitor);
    const int w = scaled(barWidth, s), h = scaled(barHeight, s);
    return QRect(m.x() + (m.width() - w) / 2, m.y() + scaled(barMargin, s), w, h);
}

// A region that starts at the monitor's corner and reaches past its far edges counts as filling it
// too.
bool fillsMonitor(const QRect& m, const QRect& region) {
    return region.x() == m.x() && region.y() == m.y() && region.width() >= m.width() &&
           region.height() >= m.height();
}

}  // namespace

RecordingLayout recordingLayout(const Monitor& monitor, const QRect& region,
                                const std::vector<Monitor>& others) {
    const double s = monitor.scale();
    const QRect m = rectOf(monitor);
    const int w = scaled(barWidth, s), h = scaled(barHeight, s), margin = scaled(barMargin, s);
    const bool full = fillsMonitor(m, region);
    RecordingLayout out;
    if (!full) {
        out.ring = region;
        out.ringThickness = scaled(ringWidth, s);
    }
    // At scale 1 on a monitor starting at y = 0, a region at y = 100 puts the bar at 34. One at y
    // = 50 would give -16, so the bar goes to 10 and may cover the region.
    int top = full ? m.y() + margin : region.y() - h - margin;
    if (top < m.y()) top = m.y() + margin;
    const QRect around = full ? m : region;
    const int centred = around.x() + (around.width() - w) / 2;
    // A monitor narrower than the bar keeps the bar's left edge on the monitor's.
    const int left = std::max(m.x(), std::min(centred, m.x() + m.width() - w));
    out.bar = QRect(left, top, w, h);
    if (!out.bar.intersects(region)) return out;
    for (const Monitor& other : others) {
        // Skips the recorded monitor itself and any that shares pixels with it, since a bar there
        // could still be recorded.
        if (rectOf(other).intersects(m)) continue;
        out.bar = topCentre(other);
        break;
    }
    return out;
}

}  // namespace velto
