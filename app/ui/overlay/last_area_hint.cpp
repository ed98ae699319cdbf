/*
 * Places and paints the offer to take the last area again, or the notice that there is none. Boxes
 * are measured from the current text at each call, so they follow the language. The painting
 * methods and footprint share the same box functions, which keeps the repainted region in step
 * with what is drawn.
 */
#include "last_area_hint.h"

#include "settings/settings.h"
#include "ui/widgets/overlay_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace velto::overlay {
namespace {

constexpr double padX = 10, padY = 5, gap = 8, dash = 6;

QRectF clampInto(QRectF box, QSizeF overlay) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow: a
    // box wider than the overlay starts at its left edge.
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, overlay.width() - box.width())));
    box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, overlay.height() - box.height())));
    return box;
}

}  // namespace

QString sameAreaHintText() {
    return velto::tr("Entrée : même zone", "Enter: same area");
}

QString noLastAreaText() {
    return velto::tr("Aucune zone précédente sur cet écran : choisissez-en une",
                     "No earlier area on this monitor: pick one");
}

LastAreaHint::LastAreaHint(const QWidget& overlay)
    : font_(unitFont(overlay, 13, QFont::DemiBold)) {}

QRectF LastAreaHint::hintBox(const QRectF& area, QSizeF overlay) const {
    const QFontMetricsF metrics(font_);
    const QSizeF size(metrics.horizontalAdvance(sameAreaHintText()) + 2 * padX,
                      metrics.height() + 2 * padY);
    QRectF box(QPointF(), size);
    box.moveCenter(area.center());
    // The hint stays inside only with a margin of 8 on each side: an area of 200 by 100 has room
    // for a box of up to 184 by 84.
    if (area.adjusted(gap, gap, -gap, -gap).contains(box)) return box;
    // In an overlay 1000 high, an area ending at 980 would put a box 28 high at 988 to 1016, so it
    // goes above the area instead.
    box.moveTop(area.bottom() + gap);
    if (box.bottom() > overlay.height()) box.moveBottom(area.top() - gap);
    return clampInto(box, overlay);
}

QRectF LastAreaHint::footprint(const QRectF& area, QSizeF overlay) const {
    // The union is one bounding rectangle, so it also covers the strip between the outline and a
    // hint placed outside the area.
    return area.adjusted(-2, -2, 2, 2) | hintBox(area, overlay).adjusted(-1, -1, 1, 1);
}

void LastAreaHint::paint(QPainter& p, const QRectF& area, QSizeF overlay) const {
    p.save();
    p.setBrush(Qt::NoBrush);
    // Half a unit inwards puts the line of width 1 wholly inside the area.
    const QRectF outline = area.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0, 0, 0, 0xB0), 1));
    p.drawRect(outline);
    QPen dashes(Qt::white, 1, Qt::CustomDashLine);
    // Dash lengths are counted in pen widths; at width 1, dashes and spaces are both 6 units long.
    dashes.setDashPattern({dash, dash});
    p.setPen(dashes);
    p.drawRect(outline);
    p.restore();
    paintTextBox(p, hintBox(area, overlay), sameAreaHintText(), font_);
}

QRectF LastAreaHint::noticeBox(QSizeF overlay, double top) const {
    const QFontMetricsF metrics(font_);
    const double w = metrics.horizontalAdvance(noLastAreaText()) + 2 * padX;
    return clampInto(QRectF((overlay.width() - w) / 2, top, w, metrics.height() + 2 * padY),
                     overlay);
}

void LastAreaHint::paintNotice(QPainter& p, QSizeF overlay, double top) const {
    paintTextBox(p, noticeBox(overlay, top), noLastAreaText(), font_);
}

}  // namespace velto::overlay
