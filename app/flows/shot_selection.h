#pragma once

#include <QRect>
#include <QRectF>

#include <optional>

namespace velto {

// The whole shot pixels a confirmed selection (shot pixels, reals) stands for: each edge rounded
// half away from zero, then intersected with the shot (0, 0, w, h). None when the result is
// narrower or lower than 2 pixels, or an edge is not a number.
std::optional<QRect> selectionInShot(const QRectF& rect, int w, int h);

}  // namespace velto
