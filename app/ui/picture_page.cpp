/*
 * Draws the picture centred in the widget, working out the target rectangle afresh on each paint,
 * so a resize needs no stored layout.
 */
#include "picture_page.h"

#include <QPainter>

namespace velto {

PicturePage::PicturePage(QImage picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
    setObjectName(QStringLiteral("picturePage"));
    setFocusPolicy(Qt::StrongFocus);
}

void PicturePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void PicturePage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QSize size = picture_.size();
    // One side being too large is enough to scale: 4000 by 2000 in a 1000 by 800 page becomes 1000
    // by 500.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture_);
}

}  // namespace velto
