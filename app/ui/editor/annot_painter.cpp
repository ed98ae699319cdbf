#include "ui/editor/annot_painter.h"

#include "ui/editor/outline_fill.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velto::editor {
namespace {

// Anti-aliasing may tint one pixel beyond the geometry.
constexpr double aaMargin = 1.0;

QPen strokePen(const Annot& a, Qt::PenCapStyle cap = Qt::RoundCap) {
    return QPen(QColor::fromRgba(a.color), a.width, Qt::SolidLine, cap, Qt::RoundJoin);
}

QPainterPath strokePath(const std::vector<QPointF>& pts) {
    QPainterPath path(pts.front());
    const size_t n = pts.size();
    // Midpoint quadratic segments smooth the samples; the last stretch is straight.
    for (size_t i = 1; i + 1 < n; ++i) path.quadTo(pts[i], (pts[i] + pts[i + 1]) / 2);
    path.lineTo(pts.back());
    return path;
}

// One outline for the whole stroke, filled once: a translucent highlighter crossing itself stays
// even. Made again only when the stroke being drawn gained points.
const QPainterPath& strokeOutline(const Stroke& s) {
    if (s.outlinePoints != s.points.size()) {
        QPainterPathStroker stroker(strokePen(s, s.highlighter ? Qt::SquareCap : Qt::RoundCap));
        s.outline = stroker.createStroke(strokePath(s.points));
        s.outlinePoints = s.points.size();
    }
    return s.outline;
}

void paintStroke(QPainter& p, const Stroke& s, PathUse use) {
    if (s.points.size() == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(s.color));
        p.drawEllipse(s.points.front(), s.width / 2, s.width / 2);
        return;
    }
    const QPainterPath& outline = strokeOutline(s);
    fillOutline(p, use == PathUse::copied ? privateCopy(outline) : outline, s.color);
}

void paintArrow(QPainter& p, const Arrow& a) {
    const QPointF d = a.to - a.from;
    const double len = std::hypot(d.x(), d.y());
    if (len < 1) return;
    const QPointF u = d / len;
    const double h = arrowHeadLength(a.width);
    const QPointF base = a.to - u * h;
    const QPointF side = QPointF(-u.y(), u.x()) * (h * 0.55);
    p.setPen(strokePen(a));
    p.setBrush(Qt::NoBrush);
    // The shaft ends 2 pixels inside the head, so no gap shows at its base.
    p.drawLine(a.from, base + u * 2);
    const QPointF head[] = {a.to, base + side, base - side};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(a.color));
    p.drawPolygon(head, 3);
}

void paintBox(QPainter& p, const Box& b) {
    p.setPen(strokePen(b));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(b.rect, b.width, b.width);
}

// Unsmoothed, so the blocks keep sharp edges at every zoom; at one picture pixel per device
// pixel the mosaic's pixels are copied as they are.
void paintRedact(QPainter& p, const Redact& r) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(r.rect.topLeft(), r.mosaic);
}

// The number in black on a light colour and in white otherwise, as the labels' halo.
void paintStepMark(QPainter& p, const StepMark& m, PathUse use) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(m.color));
    p.drawEllipse(m.center, m.width / 2, m.width / 2);
    const QRgb ink = LabelShape::luminance(m.color) > 0.5 ? 0xFF000000u : 0xFFFFFFFFu;
    fillOutline(p, use == PathUse::copied ? privateCopy(m.digits) : m.digits, ink);
}

QRectF spanned(QPointF a, QPointF b) {
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRectF widened(const QRectF& r, double by) {
    return r.adjusted(-by, -by, by, by);
}

}  // namespace

double arrowHeadLength(double width) {
    return std::max(14.0, 4.2 * width);
}

void paintAnnot(QPainter& p, const Annot& annot, PathUse use) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (auto* s = dynamic_cast<const Stroke*>(&annot))
        paintStroke(p, *s, use);
    else if (auto* a = dynamic_cast<const Arrow*>(&annot))
        paintArrow(p, *a);
    else if (auto* b = dynamic_cast<const Box*>(&annot))
        paintBox(p, *b);
    else if (auto* l = dynamic_cast<const Label*>(&annot))
        l->shape->paint(p, l->color, use == PathUse::copied);
    else if (auto* r = dynamic_cast<const Redact*>(&annot))
        paintRedact(p, *r);
    else if (auto* m = dynamic_cast<const StepMark*>(&annot))
        paintStepMark(p, *m, use);
    p.restore();
}

QRectF prepareAnnot(const Annot& annot) {
    const double pen = annot.width / 2 + aaMargin;
    if (auto* s = dynamic_cast<const Stroke*>(&annot)) {
        if (s->points.size() == 1) return widened(QRectF(s->points.front(), QSizeF()), pen);
        return widened(strokeOutline(*s).controlPointRect(), aaMargin);
    }
    if (auto* a = dynamic_cast<const Arrow*>(&annot)) {
        // The head's corners lie within its length of the tip, and its base may reach past the
        // tail on a short arrow.
        return widened(spanned(a->from, a->to), arrowHeadLength(a->width) + pen);
    }
    if (auto* b = dynamic_cast<const Box*>(&annot)) return widened(b->rect, pen);
    if (auto* l = dynamic_cast<const Label*>(&annot)) return widened(l->shape->reach(), aaMargin);
    if (auto* r = dynamic_cast<const Redact*>(&annot)) return QRectF(r->rect);
    if (auto* m = dynamic_cast<const StepMark*>(&annot))
        return widened(QRectF(m->center, QSizeF()), m->width / 2 + aaMargin);
    return {};
}

}  // namespace velto::editor
