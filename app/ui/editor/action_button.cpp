/*
 * Draws a toolbar command by hand in its compact, wide, filled, hovered and busy looks. The
 * setters store a flag or text and ask for a repaint; those that alter the width also call
 * updateGeometry(), so that the layout reads sizeHint() again. paintEvent() and sizeHint() share
 * the same font, label and icon size, and their spacings must be changed together.
 */
#include "ui/editor/action_button.h"

#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velto::editor {
namespace {

constexpr int buttonHeight = 40;
constexpr int iconSide = 19;

}  // namespace

// "Copy (Ctrl+C)" gives "Copy", and a text without " (" is kept whole. The text arrives already
// translated, hence a prefix for each language.
QString actionLabel(const QString& fullText) {
    if (fullText.startsWith(QStringLiteral("Ouvrir dans")) ||
        fullText.startsWith(QStringLiteral("Open in")))
        return QStringLiteral("TINTORA");
    const qsizetype cut = fullText.indexOf(QStringLiteral(" ("));
    return cut < 0 ? fullText : fullText.left(cut);
}

ActionButton::ActionButton(Glyph icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(900);
    // A loop count of -1 repeats the turn until setBusy(false) stops it.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ActionButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    // The button is not disabled and keeps its look; mouse events simply pass it by.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    if (busy)
        turn_.start();
    else
        turn_.stop();
    update();
}

void ActionButton::setFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    updateGeometry();
    update();
}

void ActionButton::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

void ActionButton::setFilled(bool filled) {
    filled_ = filled;
    update();
}

void ActionButton::setMarker(bool marker) {
    if (marker_ == marker) return;
    marker_ = marker;
    update();
}

QString ActionButton::label() const {
    return actionLabel(fullText_);
}

QFont ActionButton::labelFont() const {
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize ActionButton::sizeHint() const {
    if (compact_) return {buttonHeight, buttonHeight};
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(label());
    // The 12 is paintEvent()'s inset of 2 plus its 10 before the icon. A label 50.3 wide gives 12
    // + 19 + 8 + 50.3 + 14 = 103.3, rounded up to 104 so that the text is not cut.
    return {int(std::ceil(12 + iconSide + 8 + text + 14)), buttonHeight};
}

void ActionButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (filled_ || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(
            filled_ ? (hovered_ ? lerp(Accent::accent(), Accent::text(), 0.12) : Accent::accent())
                    : withAlpha(Accent::text(), 0.08));
        p.drawRoundedRect(r, 10, 10);
    }
    const QColor color = filled_ ? Accent::panel() : compact_ ? Accent::text() : Accent::accent();
    const QRectF icon =
        compact_ ? QRectF(r.center() - QPointF(iconSide / 2.0, iconSide / 2.0),
                          QSizeF(iconSide, iconSide))
                 : QRectF(r.left() + 10, r.center().y() - iconSide / 2.0, iconSide, iconSide);
    if (busy_) {
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF arc = icon.adjusted(2, 2, -2, -2);
        // Angles are in sixteenths of a degree and positive ones run counter-clockwise, so the
        // minus sign turns the arc clockwise: 90 degrees starts it at -1440. The end value 360
        // matches 0, so the loop shows no jump.
        p.drawArc(arc, int(-turn_.currentValue().toDouble() * 16), 270 * 16);
    } else {
        paintGlyph(p, icon_, icon, color, int(icon.height()));
    }
    if (!compact_) {
        p.setFont(labelFont());
        p.setPen(color);
        p.drawText(QRectF(icon.right() + 8, r.top(), r.right() - icon.right() - 8, r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label());
    }
    // Drawn last so that the dot lies over the icon or arc, with a panel-coloured ring to set it
    // apart.
    if (marker_) {
        p.setPen(QPen(Accent::panel(), 1.5));
        p.setBrush(Accent::accent());
        p.drawEllipse(QPointF(icon.right() - 1, icon.top() + 2), 3.5, 3.5);
    }
}

}  // namespace velto::editor
