#pragma once

#include <QRect>

namespace velto::host {

// Where a window given back its normal place goes: its rectangle, shrunk to the monitor's work
// area where larger and moved inside it, so that its title bar stays on the screen (the monitors
// may have changed while it was away). Unchanged when the work area is unknown. Logical pixels.
QRect fitToWorkArea(const QRect& window, const QRect& workArea);

}  // namespace velto::host
