#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <optional>

class QPainter;

namespace velto::overlay {

// What the shade shows over the frozen picture (view units).
struct Shade {
    std::optional<QRectF> rect;    // left undimmed and outlined; none dims everything
    bool handles = false;          // grab handles at the corners and edge midpoints of rect
    std::optional<QPointF> cross;  // a crosshair across the whole overlay through this point
    QColor accent;

    friend bool operator==(const Shade&, const Shade&) = default;
};

// Dims the frozen picture except the highlighted rectangle and draws its outline, handles and
// the crosshair. Painting allocates nothing the size of the overlay: the dim is one path.
class ShadePainter {
public:
    static void paint(QPainter& p, QSizeF area, const Shade& shade);

    // Where shade paints something other than the plain dim, so that a change between two
    // shades repaints only the union of their footprints.
    static QRegion footprint(QSizeF area, const Shade& shade);
};

}  // namespace velto::overlay
