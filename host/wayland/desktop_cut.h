#pragma once

#include "host/desktop_rect.h"

#include <optional>
#include <vector>

namespace velto::host {

// Where one monitor lies in a picture of the whole desktop. A desktop picture (the Screenshot
// portal's answer) covers the box around all outputs' logical rectangles, evenly scaled to the
// picture's size: the compositor renders it at the largest output scale. `monitor` is in the same
// logical coordinates as `outputs`. The answer lies inside the picture; none when the monitor is
// outside the box or the picture is empty. With no outputs known the whole picture is the monitor.
std::optional<DesktopRect> monitorInPicture(const std::vector<DesktopRect>& outputs,
                                            const DesktopRect& monitor, int32_t pictureW,
                                            int32_t pictureH);

}  // namespace velto::host
