#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace velto {

// Code points of the Material Icons font (a free icon font installed with the app's packages).
namespace Glyph {
constexpr char16_t palette = 0xE40A;
constexpr char16_t lightMode = 0xE518;
constexpr char16_t darkMode = 0xE51C;
constexpr char16_t settings = 0xE8B8;
constexpr char16_t home = 0xE88A;
constexpr char16_t add = 0xE145;
constexpr char16_t chevronLeft = 0xE5CB;
constexpr char16_t chevronRight = 0xE5CC;
constexpr char16_t update = 0xE923;
constexpr char16_t download = 0xE2C4;
constexpr char16_t apps = 0xE5C3;
constexpr char16_t close = 0xE5CD;
constexpr char16_t check = 0xE5CA;
constexpr char16_t schedule = 0xE8B5;
}  // namespace Glyph

// The icon font at a pixel size (logical pixels).
QFont glyphFont(int pixelSize);

// Draws the glyph centred in box.
void paintGlyph(QPainter& p, char16_t glyph, const QRectF& box, const QColor& color, int pixelSize);

// The glyph as an icon for buttons, drawn at the given logical size for both pixel ratios in use.
QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize);

}  // namespace velto
