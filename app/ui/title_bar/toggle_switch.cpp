/*
 * Draws a checkable button as a sliding switch with its text beside it, leaving the state and the
 * toggled signal to QAbstractButton. Size hint and painting share the track and gap constants, so
 * the label fits the space requested.
 */
#include "toggle_switch.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace velto {
namespace {

constexpr QSizeF track(36, 20);
constexpr int labelGap = 10;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {int(track.width()) + labelGap + text.width(),
            std::max(int(track.height()) + 4, text.height())};
}

// The label counts as part of the button, so clicking the text flips the switch too.
bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, (height() - track.height()) / 2, track.width(), track.height());
    const double r = body.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(Accent::faint(), 1));
    p.setBrush(isChecked() ? Accent::accent() : Accent::line());
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    // Leaves 3 pixels around the knob: with a 20 pixel track it is 14 wide and sits at x = 3 when
    // off, 36 - 3 - 14 = 19 when on.
    const double knob = body.height() - 6;
    const double x = isChecked() ? body.right() - 3 - knob : body.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor(Qt::white) : Accent::muted());
    p.drawEllipse(QRectF(x, body.top() + 3, knob, knob));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(body.right() + labelGap, 0, width() - body.right() - labelGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace velto
