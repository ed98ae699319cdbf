/*
 * A looping animation writes opacity_ and asks for a repaint at each new value, and paintEvent
 * draws the disc with that opacity. Pausing swaps the animation for one fixed opacity.
 */
#include "dot.h"

#include <QPainter>

namespace velto::recbar {

Dot::Dot(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Up then down in one loop of 1800 ms, without end.
    pulse_.setDuration(1800);
    pulse_.setKeyValueAt(0, 0.35);
    pulse_.setKeyValueAt(0.5, 1.0);
    pulse_.setKeyValueAt(1, 0.35);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
    pulse_.start();
}

void Dot::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Stopped before the fixed value is set, so that no later frame overwrites it; start()
        // begins the loop again from 0.35.
        pulse_.stop();
        opacity_ = 0.45;
        update();
    } else {
        pulse_.start();
    }
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFE53935));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace velto::recbar
