#pragma once

#include "bytes.h"
#include "monitor.h"
#include "value.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace velto {

// One frozen picture of the monitor under the pointer, with what the selection overlay needs.
// x and y are desktop pixels; the cursor, the window rectangles and crop rectangles are shot
// pixels (relative to the shot's top-left corner). The pixels are BGRA rows from the top, shared
// with the host's reply, never copied here except by crop.
class Shot {
public:
    // Reads the "capture" reply; a missing key, a value of another kind, or pixels that do not
    // cover w × h throw ReplyError.
    explicit Shot(const channel::Value& reply);

    // The monitor the shot shows.
    const Monitor& monitor() const { return monitor_; }
    int64_t x() const { return monitor_.x(); }
    int64_t y() const { return monitor_.y(); }
    int64_t w() const { return monitor_.w(); }
    int64_t h() const { return monitor_.h(); }
    double scale() const { return monitor_.scale(); }
    QPointF cursor() const { return cursor_; }
    const channel::Bytes& pixels() const { return pixels_; }
    // Visible windows, topmost first.
    const std::vector<QRectF>& windows() const { return windows_; }
    // False where the system tells no program where the windows are (Wayland): windows() then
    // holds the whole monitor alone.
    bool windowsListed() const { return windowsListed_; }

    // The whole pixels of rect: its corner and size rounded half away from zero, then clamped
    // so that the area is at least 1 × 1 and lies inside the shot.
    QRect cropArea(const QRectF& rect) const;
    // The BGRA bytes of cropArea(rect); the whole shot is handed out shared, without a copy.
    channel::Bytes crop(const QRectF& rect) const;

private:
    explicit Shot(const ReplyFields& fields);

    Monitor monitor_;
    QPointF cursor_;
    channel::Bytes pixels_;
    std::vector<QRectF> windows_;
    bool windowsListed_ = true;
};

}  // namespace velto
