#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Fonts and icons of the selection overlay's bars and labels.
namespace velto::overlay {

enum class Icon { area, window, fullScreen, close, check };

// Draws the icon as thin strokes inside box (view units; drawn for an 18 × 18 box, scaled to box).
void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color);

// Text in white, centred on a dark rounded box over the picture (the overlay's labels and hints).
void paintTextBox(QPainter& p, const QRectF& box, const QString& text, const QFont& font);

// The widget's font at size view units (logical pixels, whatever the screen's logical DPI).
QFont unitFont(const QWidget& widget, double size, QFont::Weight weight);

}  // namespace velto::overlay
