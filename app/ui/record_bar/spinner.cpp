/*
 * Draws an arc whose start angle comes from a looping animation, one turn a second. Showing the
 * widget starts the animation and hiding it stops it, so a hidden spinner asks for no repaints.
 */
#include "spinner.h"

#include <QPainter>

namespace velto::recbar {

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(1000);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts arcs in sixteenths of a degree, counterclockwise; the minus sign makes it turn
    // clockwise. 90 degrees gives -1440.
    const int start = int(-turn_.currentValue().toDouble() * 16);
    p.drawArc(box, start, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    turn_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    turn_.stop();
    QWidget::hideEvent(event);
}

}  // namespace velto::recbar
