/*
 * Paints each flag from plain rectangles and lines scaled to the box it is given, with later
 * shapes covering earlier ones.
 */
#include "flag_painter.h"

#include <QPainter>

namespace velto {

void paintFrFlag(QPainter& p, const QRectF& box) {
    const double w = box.width() / 3;
    const QColor bands[] = {QColor::fromRgba(0xFF0055A4), Qt::white, QColor::fromRgba(0xFFEF4135)};
    // Each band reaches half a pixel into the next, so that no seam shows between them.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(box.left() + i * w, box.top(), w + (i < 2 ? 0.5 : 0), box.height()),
                   bands[i]);
}

void paintUkFlag(QPainter& p, const QRectF& box) {
    const double w = box.width(), h = box.height();
    const QColor red = QColor::fromRgba(0xFFC8102E);
    p.save();
    // Keeps the wide diagonal strokes inside the box. Intersecting preserves a clip the caller has
    // set, such as the rounded corners from flagContent.
    p.setClipRect(box, Qt::IntersectClip);
    p.translate(box.topLeft());
    p.fillRect(QRectF(0, 0, w, h), QColor::fromRgba(0xFF012169));
    const QLineF diagonals[] = {{0, 0, w, h}, {w, 0, 0, h}};
    p.setPen(QPen(Qt::white, 0.2 * h, Qt::SolidLine, Qt::FlatCap));
    p.drawLines(diagonals, 2);
    p.setPen(QPen(red, 0.08 * h, Qt::SolidLine, Qt::FlatCap));
    p.drawLines(diagonals, 2);
    // White goes under red in both arms, leaving a border of 0.07 h on each side: about 1 pixel
    // when h is 15.
    p.fillRect(QRectF(0, 0.33 * h, w, 0.34 * h), Qt::white);
    p.fillRect(QRectF(w / 2 - 0.17 * h, 0, 0.34 * h, h), Qt::white);
    p.fillRect(QRectF(0, 0.4 * h, w, 0.2 * h), red);
    p.fillRect(QRectF(w / 2 - 0.1 * h, 0, 0.2 * h, h), red);
    p.restore();
}

}  // namespace velto
