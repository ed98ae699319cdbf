/*
 * Draws a round colour button whose ring is animated between a plain and a current look;
 * setCurrent() starts or turns the animation, and each new value asks for a repaint.
 */
#include "ui/editor/color_swatch.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace velto::editor {

ColorSwatch::ColorSwatch(QRgb color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    ring_.setDuration(120);
    ring_.setStartValue(0.0);
    ring_.setEndValue(1.0);
    ring_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&ring_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ColorSwatch::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    // A running animation turns round from where it is, so a quick change back doesn't jump; only
    // a stopped one needs starting.
    ring_.setDirection(current ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (ring_.state() != QAbstractAnimation::Running) ring_.start();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    const double t = ring_.state() == QAbstractAnimation::Running ? ring_.currentValue().toDouble()
                     : current_                                   ? 1.0
                                                                  : 0.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double ringWidth = 1.5 + 1.5 * t;
    const QColor ring = lerp(withAlpha(Accent::text(), 0.12), Accent::accent(), t);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(color_));
    p.drawEllipse(c, 12, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, ringWidth));
    // The pen straddles its path, so the radius gives up half the width: 3 wide at radius 10.5
    // still ends at 12.
    p.drawEllipse(c, 12 - ringWidth / 2, 12 - ringWidth / 2);
}

}  // namespace velto::editor
