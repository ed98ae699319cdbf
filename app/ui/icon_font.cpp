/*
 * Draws icons as text: each glyph is one character of the icon font, centred in its box. Every
 * font request first makes sure that the family is available.
 */
#include "icon_font.h"

#include <QFontDatabase>
#include <QPainter>

namespace velto {
namespace {

const char* const family = "Material Icons";
const char* const fontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// A family fontconfig does not list is loaded from the Debian package's file.
void ensureFamily() {
    // A static local runs the lookup once per process, whether or not loading succeeds.
    static const bool known = [] {
        if (QFontDatabase::families().contains(QLatin1String(family))) return true;
        return QFontDatabase::addApplicationFont(QLatin1String(fontFile)) >= 0;
    }();
    Q_UNUSED(known);
}

}  // namespace

QFont iconFont(double size) {
    ensureFamily();
    QFont font{QLatin1String(family)};
    // Rounds to the nearest whole pixel, 17.5 becoming 18, and never below 1, since Qt rejects a
    // pixel size of 0.
    font.setPixelSize(std::max(1, int(size + 0.5)));
    // Keeps Qt from taking a missing glyph from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString glyphText(Glyph glyph) {
    return QString(QChar(char16_t(glyph)));
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    p.save();
    p.setFont(iconFont(std::min(box.width(), box.height())));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, glyphText(glyph));
    p.restore();
}

}  // namespace velto
