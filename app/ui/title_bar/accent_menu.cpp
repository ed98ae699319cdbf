#include "accent_menu.h"

#include "accent_swatches.h"
#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {
namespace {

constexpr double radius = 12;

}  // namespace

AccentMenu::AccentMenu(QWidget* opener)
    : QFrame(opener, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      opener_(opener),
      swatches_(new AccentSwatches(AccentSwatches::Look::gradient, 4, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(swatches_);
    connect(&Settings::instance(), &Settings::changed, this, qOverload<>(&QWidget::update));
}

void AccentMenu::toggle() {
    if (isVisible()) {
        close();
        return;
    }
    adjustSize();
    QPoint at =
        opener_->mapToGlobal(QPoint(opener_->width() / 2 - width() / 2, opener_->height() + 4));
    if (const QScreen* screen = opener_->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
}

// On platforms that replay the closing press to the widget beneath (X11 does not), a press on
// the opening chip would reach it after the menu closed, and the chip would open it again.
void AccentMenu::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()) && opener_) {
        const QRect chip(opener_->mapToGlobal(QPoint(0, 0)), opener_->size());
        if (chip.contains(event->globalPosition().toPoint())) setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

// Without a compositor a translucent window shows black where it is transparent: the mask cuts
// the rounded corners off in any case.
void AccentMenu::resizeEvent(QResizeEvent* event) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    QFrame::resizeEvent(event);
}

void AccentMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Accent::line(), 1));
    p.setBrush(Accent::panel());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace velto
