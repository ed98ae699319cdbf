#pragma once

#include "services/monitor.h"

#include <QRect>

#include <optional>
#include <vector>

namespace velto {

// Where the window goes while a region is recorded, all in desktop pixels.
struct RecordingLayout {
    QRect bar;                  // the shrunk window holding the record bar
    std::optional<QRect> ring;  // the region to outline; none when the whole monitor is recorded
    int ringThickness = 0;
};

// The record bar is 300 × 56 logical pixels, 10 above the region, or at the top of the monitor
// when the region fills the monitor or leaves no room above it; it never leaves the monitor
// sideways. A bar that would lie over the region would be recorded with it (X11 cannot leave a
// window out of a screen recording): when there is another monitor, the bar goes to the top
// centre of the first of them instead, 10 below its top. Everything is in desktop pixels.
RecordingLayout recordingLayout(const Monitor& monitor, const QRect& region,
                                const std::vector<Monitor>& others = {});

}  // namespace velto
