/*
 * Paints the shade in layers: the dim first, then the outline, the handles on top of it, and the
 * crosshair last. The same Shade value drives both paint and footprint, so whatever paint draws
 * around the rectangle or along the crosshair has to stay within the margins footprint allows. No
 * state is kept between calls.
 */
#include "shade_painter.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace velto::overlay {
namespace {

const QColor dimColor(0, 0, 0, 0x8C);
constexpr double handleRadius = 5.5;
// How far outlines and handles reach beyond the highlighted rectangle, antialiasing included.
constexpr int outlineReach = 8;

std::array<QPointF, 8> handlePoints(const QRectF& q) {
    const QPointF c = q.center();
    return {q.topLeft(),        {c.x(), q.top()}, q.topRight(),        {q.left(), c.y()},
            {q.right(), c.y()}, q.bottomLeft(),   {c.x(), q.bottom()}, q.bottomRight()};
}

void paintDim(QPainter& p, const QRectF& whole, const std::optional<QRectF>& rect) {
    if (!rect) {
        p.fillRect(whole, dimColor);
        return;
    }
    // Under the odd-even rule the area inside both rectangles counts twice and stays unfilled,
    // which leaves the highlighted part clear.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(whole);
    path.addRect(*rect);
    p.fillPath(path, dimColor);
}

void paintOutline(QPainter& p, const QRectF& q, const QColor& accent) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(q);
    p.setPen(QPen(withAlpha(accent, 0.7), 2));
    // The white line covers one unit on either side of the edge; this one, moved out by 2, covers
    // units 1 to 3 outside it, so the two meet without overlapping.
    p.drawRect(q.adjusted(-2, -2, 2, 2));
}

void paintHandles(QPainter& p, const QRectF& q, const QColor& accent) {
    const QPen ring(lerp(accent, Qt::black, 0.3), 2);
    // A handle reaches 5.5 plus half the ring's width, 6.5 units in all, which is inside
    // outlineReach. Larger handles need a larger reach, or traces stay behind after a change.
    for (const QPointF& c : handlePoints(q)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, handleRadius, handleRadius);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, handleRadius, handleRadius);
    }
}

void paintCross(QPainter& p, const QRectF& whole, QPointF at) {
    p.setPen(QPen(QColor(255, 255, 255, 89), 1));
    p.drawLine(QPointF(whole.left(), at.y()), QPointF(whole.right(), at.y()));
    p.drawLine(QPointF(at.x(), whole.top()), QPointF(at.x(), whole.bottom()));
}

}  // namespace

void ShadePainter::paint(QPainter& p, QSizeF area, const Shade& shade) {
    const QRectF whole(QPointF(0, 0), area);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    paintDim(p, whole, shade.rect);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (shade.rect) paintOutline(p, *shade.rect, shade.accent);
    if (shade.rect && shade.handles) paintHandles(p, *shade.rect, shade.accent);
    // Aliased, so that the one-unit lines cover whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (shade.cross) paintCross(p, whole, *shade.cross);
    p.restore();
}

QRegion ShadePainter::footprint(QSizeF area, const Shade& shade) {
    QRegion region;
    if (shade.rect) {
        const int m = outlineReach;
        // The interior is included as well, because it switches between dimmed and clear when the
        // rectangle changes.
        region += shade.rect->toAlignedRect().adjusted(-m, -m, m, m);
    }
    if (shade.cross) {
        const QPoint c = shade.cross->toPoint();
        // Three pixels around the rounded position leave one to spare on each side of the line.
        region += QRect(0, c.y() - 1, int(std::ceil(area.width())), 3);
        region += QRect(c.x() - 1, 0, 3, int(std::ceil(area.height())));
    }
    return region;
}

}  // namespace velto::overlay
