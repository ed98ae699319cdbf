#pragma once

#include "services/monitor.h"

#include <QRect>

#include <optional>

namespace velto {

// Where the window goes while a region is recorded, all in desktop pixels.
struct RecordingLayout {
    QRect bar;                  // the shrunk window holding the record bar
    std::optional<QRect> ring;  // the region to outline; none when the whole monitor is recorded
    int ringThickness = 0;
};

// The record bar is 300 × 56 logical pixels, 10 above the region, or at the top of the monitor
// when the region fills the monitor or leaves no room above it; it never leaves the monitor
// sideways. region is in desktop pixels.
RecordingLayout recordingLayout(const Monitor& monitor, const QRect& region);

}  // namespace velto
