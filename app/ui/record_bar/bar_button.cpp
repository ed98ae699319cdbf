/*
 * A fixed-size square button that paints its own background and glyph. The hover flag set by the
 * enter and leave events and the pressed state of the base class pick the fill on each paint.
 */
#include "bar_button.h"

#include <QPainter>

namespace velto::recbar {

BarButton::BarButton(Glyph icon, bool danger, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), danger_(danger) {
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
}

void BarButton::setIcon(Glyph icon) {
    icon_ = icon;
    update();
}

void BarButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = danger_ ? QColor::fromRgba(0xFFE53935) : QColor(255, 255, 255, 31);
    if (hovered_) fill = danger_ ? fill.lighter(112) : QColor(255, 255, 255, 56);
    // Applied after the hover colour, so a button pressed under the pointer darkens the hover
    // shade rather than the resting one.
    if (isDown()) fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    paintGlyph(p, icon_, QRectF(rect()).adjusted(7, 7, -7, -7), Qt::white);
}

void BarButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BarButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace velto::recbar
