/*
 * Provides a small fixed-hint button whose picture comes from a function supplied by its owner.
 * The chip paints the selected or hover background, then calls that function on top. Setters store
 * the new value and schedule a repaint, while texts are refreshed by retranslate, which the owner
 * calls after a language change.
 */
#include "chip.h"

#include "settings/settings.h"

#include <QPainter>

namespace velto {
namespace {

constexpr QSize chipSize(34, 28);
constexpr double radius = 7;

}  // namespace

Chip::Chip(ContentPainter content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void Chip::setLabel(const char* fr, const char* en) {
    // Only the pointers are kept, for later calls to retranslate, so both strings must outlive the
    // chip.
    fr_ = fr;
    en_ = en;
    retranslate();
}

void Chip::retranslate() {
    setToolTip(velto::tr(fr_, en_));
    setAccessibleName(toolTip());
}

void Chip::setContent(ContentPainter content) {
    content_ = std::move(content);
    update();
}

void Chip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize Chip::sizeHint() const {
    return chipSize;
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the one pixel outline inside the widget and on pixel centres.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection takes precedence over hover, so a selected chip looks the same under the mouse.
    if (selected_) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.setBrush(QColor(255, 255, 255, 56));
        p.drawRoundedRect(body, radius, radius);
    } else if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 36));
        p.drawRoundedRect(body, radius, radius);
    }
    // An empty function is allowed: a chip may exist before its content is set.
    if (content_) content_(p, QRectF(rect()));
}

void Chip::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace velto
