/*
 * Lays the palette out as a grid of discs and turns a click on one into the accent setting.
 * Painting, tooltips, cursor and clicks share the geometry of swatchRect, and swatchAt narrows it
 * to the disc, so what reacts is what is seen. No selection is kept here: a click writes to the
 * settings, and their changed signal repaints the ring and the check mark.
 */
#include "accent_swatches.h"

#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velto {
namespace {

constexpr int padding = 8;

// The points are fractions of the box, so the mark scales with it: in a box of 34 it runs from
// about (9.5, 17.7) through (15, 22.8) to (24.8, 12.2).
void paintCheck(QPainter& p, const QRectF& box) {
    QPainterPath check;
    check.moveTo(box.left() + 0.28 * box.width(), box.top() + 0.52 * box.height());
    check.lineTo(box.left() + 0.44 * box.width(), box.top() + 0.67 * box.height());
    check.lineTo(box.left() + 0.73 * box.width(), box.top() + 0.36 * box.height());
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

}  // namespace

// columns must be at least 1, as the grid divides by it. The size is fixed here once from the
// palette and the columns, neither of which the widget changes later.
AccentSwatches::AccentSwatches(Look look, int columns, QWidget* parent)
    : QWidget(parent), look_(look), columns_(columns) {
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // show on hovering.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    connect(&Settings::instance(), &Settings::changed, this, qOverload<>(&QWidget::update));
}

QSize AccentSwatches::sizeHint() const {
    const int count = int(accentColors.size());
    // Rounds up, so that a part-filled last row counts: 8 colours in 4 columns give 11 / 4 = 2
    // rows, and in 5 columns 12 / 5 = 2. With 4 columns the widget is 16 + 136 + 24 = 176 wide and
    // 16 + 68 + 8 = 92 high.
    const int rows = (count + columns_ - 1) / columns_;
    return {2 * padding + columns_ * swatch + (columns_ - 1) * gap,
            2 * padding + rows * swatch + (rows - 1) * gap};
}

QRect AccentSwatches::swatchRect(int index) const {
    // Fills row by row: in 4 columns, index 5 is row 1, column 1, and starts at 8 + 42 = 50 both
    // ways.
    const int row = index / columns_, column = index % columns_;
    return {padding + column * (swatch + gap), padding + row * (swatch + gap), swatch, swatch};
}

int AccentSwatches::swatchAt(QPoint pos) const {
    for (int i = 0; i < int(accentColors.size()); ++i) {
        const QRectF r = swatchRect(i);
        const QPointF d = QPointF(pos) - r.center();
        // Compares squared distances with the squared radius, 17 * 17 = 289. A corner of the
        // square is at 289 + 289 = 578, so corners and gaps count as no swatch.
        if (d.x() * d.x() + d.y() * d.y() <= swatch * swatch / 4.0) return i;
    }
    return -1;
}

bool AccentSwatches::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = swatchAt(help->pos());
        if (i < 0) {
            // Takes away a tip still shown for a swatch the mouse has left.
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle given last makes Qt hide the tip once the mouse leaves that swatch.
            QToolTip::showText(help->globalPos(), velto::tr(accentColors[i].fr, accentColors[i].en),
                               this, swatchRect(i));
        }
        return true;
    }
    return QWidget::event(event);
}

void AccentSwatches::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The accent is matched by palette name; one that is no entry leaves every swatch unmarked.
    for (int i = 0; i < int(accentColors.size()); ++i)
        paintSwatch(p, i, Settings::instance().accent() == QLatin1String(accentColors[i].name));
}

void AccentSwatches::paintSwatch(QPainter& p, int index, bool current) const {
    const QRectF box = swatchRect(index);
    const QColor color = QColor::fromRgba(accentColors[index].color);
    p.setPen(Qt::NoPen);
    if (look_ == Look::gradient) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, lerp(color, Qt::white, 0.25));
        fill.setColorAt(1, lerp(color, Qt::black, 0.20));
        p.setBrush(fill);
    } else {
        p.setBrush(color);
    }
    p.drawEllipse(box);
    if (!current) return;
    const QColor ring = look_ == Look::gradient ? Accent::text() : QColor(Qt::white);
    p.setPen(QPen(ring, 2.5));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so an inset of half its 2.5 width keeps the ring within the
    // disc.
    p.drawEllipse(box.adjusted(1.25, 1.25, -1.25, -1.25));
    paintCheck(p, box);
}

void AccentSwatches::mouseMoveEvent(QMouseEvent* event) {
    setCursor(swatchAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                         : Qt::ArrowCursor);
}

void AccentSwatches::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The point of release decides: a press that slides into a gap before it ends changes nothing.
    const int i = swatchAt(event->position().toPoint());
    if (i >= 0) Settings::instance().update({.accent = QString::fromLatin1(accentColors[i].name)});
    event->accept();
}

}  // namespace velto
