#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace velto {

// Glyphs of the Material Icons font the screens draw their icons with.
enum class Glyph : char16_t {
    area = 0xe3c2,         // a selection frame
    window = 0xe069,       // a window
    fullScreen = 0xe5d0,   // four corners
    lightning = 0xea0b,    // no delay
    timer = 0xe425,        // a delay
    camera = 0xe412,       // take a picture
    videoCamera = 0xe04b,  // a recording
    speaker = 0xe050,      // the computer's sound
    microphone = 0xe029,
    record = 0xe061,  // a filled disc
    keyboard = 0xe312,
    photoLibrary = 0xe413,
    videoLibrary = 0xe04a,
    gallery = 0xe3b6,
    picture = 0xe3f4,
    brokenPicture = 0xe3ad,
    film = 0xe02c,
    play = 0xe037,
    pause = 0xe034,
    stop = 0xe047,
    close = 0xe5cd,
    edit = 0xe3c9,
    folder = 0xe2c8,
    trash = 0xe872,
};

// The icon font at size logical pixels; the font file is registered on first use when the
// system does not know the family.
QFont iconFont(double size);
// Draws the glyph centred in box, as large as the box's shorter side.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);
QString glyphText(Glyph glyph);

}  // namespace velto
