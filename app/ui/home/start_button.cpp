/*
 * Paints a rounded button with its icon and text centred as one group, all computed afresh at each
 * paint. A settings change therefore needs only a repaint to show the new language and accent,
 * plus a new accessible name, which is stored rather than computed.
 */
#include "start_button.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QPainter>

namespace velto::home {
namespace {

constexpr int buttonHeight = 48, glyphSize = 20, gap = 8;

}  // namespace

StartButton::StartButton(Glyph icon, QString fr, QString en, std::optional<QColor> colour,
                         QWidget* parent)
    : QAbstractButton(parent),
      icon_(icon),
      fr_(std::move(fr)),
      en_(std::move(en)),
      colour_(colour) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Repaints when the pointer enters or leaves, which the underMouse() shade in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
    connect(&Settings::instance(), &Settings::changed, this, [this] {
        setAccessibleName(velto::tr(fr_, en_));
        update();
    });
    setAccessibleName(velto::tr(fr_, en_));
}

QColor StartButton::fill() const {
    return colour_ ? *colour_ : Accent::accent();
}

QSize StartButton::sizeHint() const {
    const QFont font = overlay::unitFont(*this, 14, QFont::Bold);
    // The 40 leaves 20 pixels at each side: a text 100 wide asks for 100 + 20 + 8 + 40 = 168.
    return {QFontMetrics(font).horizontalAdvance(velto::tr(fr_, en_)) + glyphSize + gap + 40,
            buttonHeight};
}

void StartButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = fill();
    // Tested before the pointer, since a button held down with the mouse is usually under it too.
    if (isDown())
        c = c.darker(112);
    else if (underMouse())
        c = c.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    const QFont font = overlay::unitFont(*this, 14, QFont::Bold);
    const QString text = velto::tr(fr_, en_);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // In a button 300 wide with a text of 100, the group takes 128, so the icon starts at 86 and
    // the text at 114.
    const qreal left = (width() - (glyphSize + gap + textWidth)) / 2;
    paintGlyph(p, icon_, QRectF(left, (height() - glyphSize) / 2.0, glyphSize, glyphSize),
               Qt::white);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(left + glyphSize + gap, 0, textWidth + 2, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace velto::home
