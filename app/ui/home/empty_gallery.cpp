/*
 * Paints the placeholder in one pass. Colours and text are fetched at each paint, so a settings
 * change needs no more than a repaint.
 */
#include "empty_gallery.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/icon_font.h"
#include "ui/widgets/overlay_style.h"

#include <QPainter>

namespace velto::home {

EmptyGallery::EmptyGallery(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyGallery"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    connect(&Settings::instance(), &Settings::changed, this, qOverload<>(&QWidget::update));
}

void EmptyGallery::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 32 matches the gallery's side margin; the extra half pixel puts the 1-wide outline on pixel
    // centres, which keeps it sharp.
    const QRectF box = QRectF(rect()).adjusted(32.5, 0.5, -32.5, -0.5);
    p.setPen(QPen(Accent::line(), 1));
    p.setBrush(withAlpha(Accent::panel(), Accent::dark() ? 0.6 : 0.8));
    p.drawRoundedRect(box, 18, 18);
    QRectF icon(0, 0, 40, 40);
    // Raised so that icon and text are centred together: at height 150 the icon spans 39 to 79 and
    // the text 87 to 111, around 75.
    icon.moveCenter(box.center() - QPointF(0, 16));
    paintGlyph(p, Glyph::gallery, icon, Accent::faint());
    p.setPen(Accent::muted());
    p.setFont(overlay::unitFont(*this, 13.5, QFont::Medium));
    p.drawText(QRectF(box.left(), icon.bottom() + 8, box.width(), 24), Qt::AlignCenter,
               velto::tr("Vos captures apparaîtront ici.", "Your captures will appear here."));
}

}  // namespace velto::home
