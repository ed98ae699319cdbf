/*
 * Fits a window's rectangle into the work area, size first, so that each clamp below has a valid
 * range.
 */
#include "window_fit.h"

#include <algorithm>

namespace velto::host {

QRect fitToWorkArea(const QRect& window, const QRect& workArea) {
    if (workArea.isEmpty() || !window.isValid()) return window;
    const QSize size = window.size().boundedTo(workArea.size());
    // QRect's right() is left + width - 1: with edges 0 and 1919, a width of 800 allows x up to
    // 1120.
    const int x = std::clamp(window.x(), workArea.left(), workArea.right() + 1 - size.width());
    const int y = std::clamp(window.y(), workArea.top(), workArea.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

}  // namespace velto::host
