#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/desktop_rect.h"

namespace velto::host {

class XcbDisplay;

// A monitor's full rectangle in desktop pixels and its scale (1.0 at 96 DPI).
struct MonitorRect {
    // RandR monitor name; empty for the whole X screen when RandR lists no monitor.
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    double scale = 1.0;

    DesktopRect rect() const { return {x, y, w, h}; }
};

struct DesktopPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Index of the monitor for a point: the smallest monitor containing it (RandR may list a
// user-defined monitor inside the automatic one of its output), else the nearest one; the
// earlier monitor wins a tie. `monitors` must not be empty.
size_t monitorIndexFor(std::span<const MonitorRect> monitors, DesktopPoint point);

// Finds the RandR monitors of the X screen and the one under the pointer.
class MonitorLocator {
public:
    // Answers a monitor's scale by its name; the host asks the toolkit's screen of that name.
    using ScaleLookup = std::function<double(const std::string& monitorName)>;

    explicit MonitorLocator(const XcbDisplay& display, ScaleLookup scale = {});

    // The active RandR monitors with scale 1.0, or the whole screen as one monitor when
    // RandR has none; empty only when the display is unusable.
    std::vector<MonitorRect> monitors() const;
    // The pointer in desktop pixels; (0, 0) when it cannot be read.
    DesktopPoint pointer() const;
    // The monitor for a point (see monitorIndexFor) with its scale; all zero when there is none.
    MonitorRect monitorAt(DesktopPoint point) const;
    MonitorRect cursorMonitor() const { return monitorAt(pointer()); }

private:
    std::vector<MonitorRect> randrMonitors() const;
    MonitorRect wholeScreen() const;
    double scaleOf(const std::string& name) const;

    const XcbDisplay& display_;
    ScaleLookup scale_;
    bool monitorList_ = false;  // the server has RandR 1.5 monitors
};

}  // namespace velto::host
