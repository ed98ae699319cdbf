#include "pill_button.h"

#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velto::overlay {
namespace {

constexpr int margin = 2;  // outside the background, left and right
constexpr int iconExtent = 18;
constexpr int labelGap = 6;
constexpr double radius = 8;
constexpr double labelSize = 13;

int innerPadding(bool labelled) {
    return labelled ? 12 : 8;
}

}  // namespace

PillButton::PillButton(Icon icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(label);
    setFont(unitFont(*this, labelSize, QFont::DemiBold));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    background_ = target();
    fade_.setDuration(120);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        background_ = v.value<QColor>();
        update();
    });
}

void PillButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    fadeToTarget();
}

void PillButton::setPrimary(bool primary) {
    if (primary_ == primary) return;
    primary_ = primary;
    fadeToTarget();
}

QSize PillButton::sizeHint() const {
    const bool labelled = !text().isEmpty();
    double inner = iconExtent;
    if (labelled) inner += labelGap + QFontMetricsF(font()).horizontalAdvance(text());
    return {2 * margin + 2 * innerPadding(labelled) + int(std::ceil(inner)), height};
}

QColor PillButton::target() const {
    const QColor accent = Settings::instance().color();
    if (primary_) return lerp(accent, Qt::white, hovered_ ? 0.2 : 0.05);
    if (selected_) return withAlpha(accent, 0.55);
    return hovered_ ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 0);
}

void PillButton::fadeToTarget() {
    fade_.stop();
    fade_.setStartValue(background_);
    fade_.setEndValue(target());
    fade_.start();
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = QRectF(rect()).adjusted(margin, 0, -margin, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawRoundedRect(body, radius, radius);
    const bool labelled = !text().isEmpty();
    const double left = body.left() + innerPadding(labelled);
    const QRectF iconBox(left, body.center().y() - iconExtent / 2.0, iconExtent, iconExtent);
    paintIcon(p, icon_, iconBox, Qt::white);
    if (!labelled) return;
    p.setPen(Qt::white);
    const QRectF textBox(QPointF(iconBox.right() + labelGap, body.top()), body.bottomRight());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void PillButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    fadeToTarget();
}

void PillButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    fadeToTarget();
}

// A hidden button gets no leave event: it must not come back looking hovered.
void PillButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    if (!hovered_) return;
    hovered_ = false;
    fade_.stop();
    background_ = target();
}

}  // namespace velto::overlay
