/*
 * Draws a selectable chip whose look is blended from two numbers between 0 and 1, one for
 * selection and one for hover. State changes go through animateTo, which runs both numbers in a
 * single animation by packing them into a QPointF; each step stores them and asks for a repaint.
 * paintEvent derives the colours and the stroke from these numbers, while the font weight follows
 * the selected state at once.
 */
#include "toggle.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QPainter>

namespace velto::home {
namespace {

constexpr int chipHeight = 38, padding = 12, glyphSize = 18, gap = 7;

}  // namespace

Toggle::Toggle(Glyph icon, QString fr, QString en, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), fr_(std::move(fr)), en_(std::move(en)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fade_.setDuration(140);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const QPointF f = v.toPointF();
        selectedness_ = f.x();
        hoverness_ = f.y();
        update();
    });
    connect(&Settings::instance(), &Settings::changed, this, [this] {
        // The text may change with the language, and with it the width, so the layout has to ask
        // for sizeHint again.
        updateGeometry();
        update();
    });
}

void Toggle::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    updateGeometry();
    animateTo();
}

void Toggle::animateTo() {
    // The fade starts from the values on screen, not from the old end state: a pointer leaving
    // when hover has reached 0.4 fades from 0.4 to 0, without a jump.
    fade_.stop();
    fade_.setStartValue(QPointF(selectedness_, hoverness_));
    fade_.setEndValue(QPointF(selected_ ? 1 : 0, hover_ ? 1 : 0));
    // A hidden chip takes its look at once.
    if (!isVisible()) {
        selectedness_ = selected_ ? 1 : 0;
        hoverness_ = hover_ ? 1 : 0;
        update();
        return;
    }
    fade_.start();
}

QFont Toggle::textFont(bool selected) const {
    return overlay::unitFont(*this, 13, selected ? QFont::Bold : QFont::Medium);
}

QSize Toggle::sizeHint() const {
    const QString text = velto::tr(fr_, en_);
    // Sized for the bold face, so that selecting a chip does not move its neighbours.
    const int textWidth = QFontMetrics(textFont(true)).horizontalAdvance(text);
    return {padding * 2 + glyphSize + gap + textWidth, chipHeight};
}

void Toggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection mutes the hover fill: with the pointer on the chip and s at 0.25, h is 0.75, and
    // at s = 1 it is 0.
    const double s = selectedness_, h = hoverness_ * (1 - s);
    const QColor fill =
        lerp(withAlpha(Accent::tile(), h * Accent::tile().alphaF()), Accent::accentSoft(), s);
    const QColor outline = lerp(Accent::line(), Accent::accent(), s);
    // The stroke is centred on the path, so the box is inset by half of it to stay inside the
    // widget: 0.5 for the plain outline of 1, 0.8 for the selected one of 1.6.
    const double stroke = 1 + 0.6 * s, in = stroke / 2;
    p.setPen(QPen(outline, stroke));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), 10, 10);
    const QRectF iconBox(padding, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    paintGlyph(p, icon_, iconBox, lerp(Accent::muted(), Accent::accent(), s));
    p.setPen(lerp(Accent::muted(), Accent::text(), s));
    p.setFont(textFont(selected_));
    const QRectF textBox(iconBox.right() + gap, 0, width() - iconBox.right() - gap, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, velto::tr(fr_, en_));
}

void Toggle::enterEvent(QEnterEvent* event) {
    hover_ = true;
    animateTo();
    QAbstractButton::enterEvent(event);
}

void Toggle::leaveEvent(QEvent* event) {
    hover_ = false;
    animateTo();
    QAbstractButton::leaveEvent(event);
}

}  // namespace velto::home
