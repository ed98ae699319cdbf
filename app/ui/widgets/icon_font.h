#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace velto {

// Glyphs of the Material Icons font (a free icon font installed with the app's packages) that
// the screens draw their icons with, named for what they show.
enum class Glyph : char16_t {
    // Title bar, settings and update screens
    palette = 0xe40a,
    lightMode = 0xe518,
    darkMode = 0xe51c,
    settings = 0xe8b8,
    home = 0xe88a,
    add = 0xe145,
    chevronLeft = 0xe5cb,
    chevronRight = 0xe5cc,
    update = 0xe923,
    download = 0xe2c4,
    apps = 0xe5c3,
    schedule = 0xe8b5,  // a clock face
    check = 0xe5ca,
    close = 0xe5cd,
    // Home page and record bar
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
    edit = 0xe3c9,  // a pencil
    folder = 0xe2c7,
    folderOpen = 0xe2c8,
    trash = 0xe872,
    // Image editor
    marker = 0xe22b,  // a marker over a line
    arrow = 0xf1e1,   // an arrow to the top right
    square = 0xe3c6,  // an empty square
    text = 0xe264,    // a capital T
    crop = 0xe3be,
    undo = 0xe166,
    redo = 0xe15a,
    copy = 0xe14d,
    save = 0xe161,
    saveAs = 0xeb60,
    magicWand = 0xe663,  // the sibling image editor
    mosaic = 0xe3a5,     // dots fading out: a redaction
    numbered = 0xe242,   // a numbered list
    scanText = 0xe5fa,   // a page in a scanner's frame: text recognition
};

// The icon font at size logical pixels (rounded to whole pixels); the font file is registered on
// first use when fontconfig does not list the family.
QFont iconFont(double size);
QString glyphText(Glyph glyph);

// Draws the glyph centred in box, as large as the box's shorter side or at size pixels.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, double size);

// The glyph as an icon for buttons and menus, size logical pixels square, drawn for the pixel
// ratios 1 and 2 and the application's own.
QIcon glyphIcon(Glyph glyph, const QColor& color, int size);

}  // namespace velto
