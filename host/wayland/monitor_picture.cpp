/*
 * Matches a monitor rectangle to one of the compositor's outputs, and brings a picture to that
 * monitor's size in 32-bit pixels.
 */
#include "monitor_picture.h"

namespace velto::host {

std::optional<size_t> outputForMonitor(const std::vector<WaylandOutput>& outputs,
                                       const DesktopRect& monitor) {
    for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].logical.x == monitor.x && outputs[i].logical.y == monitor.y) return i;
    // The sum is made in 64 bits so that it cannot overflow: x 1920 and width 2560 give the centre
    // 3200.
    const auto cx = int32_t(monitor.x + int64_t{monitor.w} / 2);
    const auto cy = int32_t(monitor.y + int64_t{monitor.h} / 2);
    for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].logical.contains(cx, cy)) return i;
    return std::nullopt;
}

QImage toMonitorPixels(const QImage& picture, const DesktopRect& monitor) {
    QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    if (opaque.width() == monitor.w && opaque.height() == monitor.h) return opaque;
    return opaque.scaled(monitor.w, monitor.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace velto::host
