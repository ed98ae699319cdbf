#pragma once

#include "host/desktop_rect.h"
#include "wayland_outputs.h"

#include <QImage>

#include <optional>
#include <vector>

namespace velto::host {

// The output showing a monitor of XWayland, whose monitors use the compositor's logical layout:
// the one at the same top-left, else the one holding the monitor's centre; none when none does.
std::optional<size_t> outputForMonitor(const std::vector<WaylandOutput>& outputs,
                                       const DesktopRect& monitor);

// `picture` at the monitor's size in XWayland pixels, opaque, in B G R A bytes. A picture taken at
// a larger output scale is reduced: the program's window sees the monitor at XWayland's size.
QImage toMonitorPixels(const QImage& picture, const DesktopRect& monitor);

}  // namespace velto::host
