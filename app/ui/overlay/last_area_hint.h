#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace velto::overlay {

// The area last taken on this monitor, offered again over the dimmed picture: a dashed outline
// (white dashes over dark, visible on any picture) with the hint "Enter: same area" in a dark
// rounded box; or, when a screenshot of the last area found none, a notice saying so below the
// mode bar. Painted by the overlay; it takes no pointer input. Everything is in view units.
class LastAreaHint {
public:
    explicit LastAreaHint(const QWidget& overlay);

    // The hint's box: centred in area when it fits there, otherwise below it (above it at the
    // bottom of the overlay), always inside the overlay.
    QRectF hintBox(const QRectF& area, QSizeF overlay) const;
    // What paint touches, outline and hint together.
    QRectF footprint(const QRectF& area, QSizeF overlay) const;
    void paint(QPainter& p, const QRectF& area, QSizeF overlay) const;

    // The notice's box, centred, with its top at top.
    QRectF noticeBox(QSizeF overlay, double top) const;
    void paintNotice(QPainter& p, QSizeF overlay, double top) const;

private:
    QFont font_;
};

// The hint's and the notice's texts, in the interface's language.
QString sameAreaHintText();
QString noLastAreaText();

}  // namespace velto::overlay
