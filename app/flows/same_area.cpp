/*
 * Carries the last selected area between shot pixels and the logical units of the settings,
 * dividing by the monitor's scale to store it and multiplying to read it. At scale 1.5 a width of
 * 300 pixels is stored as 200 and read back as 300.
 */
#include "same_area.h"

#include "settings/settings.h"

namespace velto {
namespace {

// A shot has the monitor's desktop pixels; the settings keep logical units (pixels / scale).
QRect desktopRect(const Monitor& m) {
    return QRect(int(m.x()), int(m.y()), int(m.w()), int(m.h()));
}

QRectF scaled(const QRectF& r, double factor) {
    return QRectF(r.x() * factor, r.y() * factor, r.width() * factor, r.height() * factor);
}

}  // namespace

std::optional<QRectF> lastAreaInShot(const Monitor& monitor) {
    // Rectangle and scale together identify the monitor here, just as they are stored below.
    const auto area =
        lastAreaOn(Settings::instance().lastAreas(), desktopRect(monitor), monitor.scale());
    if (!area) return std::nullopt;
    return scaled(*area, monitor.scale());
}

void rememberLastArea(const Monitor& monitor, const QRectF& rect) {
    const LastArea latest{desktopRect(monitor), monitor.scale(), scaled(rect, 1 / monitor.scale())};
    // An area that fails the test leaves the remembered ones untouched.
    if (!isUsable(latest)) return;
    Settings::instance().update(
        {.lastAreas = withLastArea(Settings::instance().lastAreas(), latest)});
}

}  // namespace velto
