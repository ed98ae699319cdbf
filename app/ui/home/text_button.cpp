/*
 * Paints a flat icon and text from the left edge, reading language and colours at each paint, and
 * sizes itself to the text.
 */
#include "text_button.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QPainter>

namespace velto::home {
namespace {

constexpr int glyphSize = 18, gap = 6, padding = 10;

}  // namespace

TextButton::TextButton(Glyph icon, QString fr, QString en, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), fr_(std::move(fr)), en_(std::move(en)) {
    setCursor(Qt::PointingHandCursor);
    // Entering and leaving must repaint, or the tile behind the text would not follow the pointer.
    setAttribute(Qt::WA_Hover);
    connect(&Settings::instance(), &Settings::changed, this, [this] {
        // The two languages differ in width, so the layout has to ask for sizeHint() again.
        updateGeometry();
        update();
    });
}

QSize TextButton::sizeHint() const {
    const QFont font = overlay::unitFont(*this, 13, QFont::DemiBold);
    // A text 80 wide gives 20 + 18 + 6 + 80 = 124.
    return {
        padding * 2 + glyphSize + gap + QFontMetrics(font).horizontalAdvance(velto::tr(fr_, en_)),
        36};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent::tile());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QColor c = Accent::accent();
    paintGlyph(p, icon_, QRectF(padding, (height() - glyphSize) / 2.0, glyphSize, glyphSize), c);
    p.setPen(c);
    p.setFont(overlay::unitFont(*this, 13, QFont::DemiBold));
    // Text starts at 10 + 18 + 6 = 34; being left-aligned, it is unaffected by the box running
    // past the right edge.
    p.drawText(QRectF(padding + glyphSize + gap, 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter, velto::tr(fr_, en_));
}

}  // namespace velto::home
