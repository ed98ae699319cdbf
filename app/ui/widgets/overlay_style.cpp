#include "overlay_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace velto::overlay {
namespace {

// Icons are drawn on an 18 × 18 grid.
constexpr double grid = 18;

void paintArea(QPainter& p, const QPen& pen) {
    QPen dashed = pen;
    dashed.setDashPattern({2.2, 1.6});
    p.setPen(dashed);
    p.drawRoundedRect(QRectF(2.5, 3.5, 13, 11), 1.5, 1.5);
}

void paintWindow(QPainter& p, const QPen& pen) {
    p.setPen(pen);
    const QRectF frame(2, 3, 14, 12);
    p.drawRoundedRect(frame, 2, 2);
    p.drawLine(QPointF(frame.left(), 6.5), QPointF(frame.right(), 6.5));
}

void paintFullScreen(QPainter& p, const QPen& pen) {
    p.setPen(pen);
    QPainterPath path;
    const double a = 2.5, b = 15.5, arm = 4.5;
    for (const auto& [x, y, dx, dy] :
         {std::array{a, a, 1., 1.}, {b, a, -1., 1.}, {a, b, 1., -1.}, {b, b, -1., -1.}}) {
        path.moveTo(x, y + dy * arm);
        path.lineTo(x, y);
        path.lineTo(x + dx * arm, y);
    }
    p.drawPath(path);
}

void paintClose(QPainter& p, const QPen& pen) {
    p.setPen(pen);
    p.drawLine(QPointF(4.5, 4.5), QPointF(13.5, 13.5));
    p.drawLine(QPointF(13.5, 4.5), QPointF(4.5, 13.5));
}

void paintCheck(QPainter& p, const QPen& pen) {
    p.setPen(pen);
    const QPointF points[] = {{3.5, 9.5}, {7.2, 13}, {14.5, 5}};
    p.drawPolyline(points, 3);
}

}  // namespace

void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(box.topLeft());
    p.scale(box.width() / grid, box.height() / grid);
    p.setBrush(Qt::NoBrush);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (icon) {
        case Icon::area:
            paintArea(p, pen);
            break;
        case Icon::window:
            paintWindow(p, pen);
            break;
        case Icon::fullScreen:
            paintFullScreen(p, pen);
            break;
        case Icon::close:
            paintClose(p, pen);
            break;
        case Icon::check:
            paintCheck(p, pen);
            break;
    }
    p.restore();
}

void paintTextBox(QPainter& p, const QRectF& box, const QString& text, const QFont& font) {
    constexpr double radius = 6;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x20, 0x26, 0xE6));
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

QFont unitFont(const QWidget& widget, double size, QFont::Weight weight) {
    QFont f = widget.font();
    f.setPointSizeF(size * 72.0 / widget.logicalDpiY());
    f.setWeight(weight);
    return f;
}

}  // namespace velto::overlay
