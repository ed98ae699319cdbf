#pragma once

#include "services/monitor.h"

#include <QRectF>

#include <optional>

namespace velto {

// The area last confirmed on a monitor, in shot pixels of a shot of that monitor; none when the
// settings keep none for the monitor's present rectangle and scale.
std::optional<QRectF> lastAreaInShot(const Monitor& monitor);

// Keeps rect (shot pixels of a shot of monitor) in the settings as that monitor's last area.
void rememberLastArea(const Monitor& monitor, const QRectF& rect);

}  // namespace velto
