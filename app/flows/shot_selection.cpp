#include "shot_selection.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

constexpr int minSide = 2;

// NaN stays NaN and is refused by the caller; infinities end on the shot's edges.
double roundedInto(double edge, int hi) {
    return std::clamp(std::round(edge), 0.0, double(hi));
}

}  // namespace

std::optional<QRect> selectionInShot(const QRectF& rect, int w, int h) {
    const double l = roundedInto(std::min(rect.left(), rect.right()), w);
    const double r = roundedInto(std::max(rect.left(), rect.right()), w);
    const double t = roundedInto(std::min(rect.top(), rect.bottom()), h);
    const double b = roundedInto(std::max(rect.top(), rect.bottom()), h);
    if (!(r - l >= minSide && b - t >= minSide)) return std::nullopt;
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

}  // namespace velto
