#pragma once

#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

namespace velto::overlay {

// The size of the highlighted rectangle in shot pixels ("1280 × 720"), white on a dark rounded
// box just above the rectangle. Painted by the overlay; it takes no pointer input. Rectangles are
// view units; k is shot pixels per view unit.
class SizeLabel {
public:
    explicit SizeLabel(const QWidget& overlay);

    // Where the label of rect goes on an overlay of the given width.
    QRectF box(const QRectF& rect, double k, double width) const;
    void paint(QPainter& p, const QRectF& rect, double k, double width) const;

private:
    QFont font_;
};

}  // namespace velto::overlay
