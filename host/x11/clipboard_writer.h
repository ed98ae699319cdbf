#pragma once

#include <QByteArray>

#include <cstdint>

#include "png_encoder.h"

namespace velto::host {

// Puts pictures on the X11 clipboard as "image/png" and "image/bmp" (a 24-bit Windows bitmap
// file). Qt serves them to other programs while this process runs.
//
// The two encodings alternate between two pairs of buffers: the pair handed out last time is
// still held by the clipboard, the other one is free again and is refilled without fresh pages.
// GUI thread only; needs a QGuiApplication.
class ClipboardWriter {
public:
    // pixels: w × h, rows from the top, B,G,R,A unless rgba. True when this process owns the
    // clipboard with the new picture afterwards.
    bool copyImage(const uint8_t* pixels, int w, int h, bool rgba);

private:
    struct Encoded {
        QByteArray png;
        QByteArray bmp;
    };

    bool encode(const uint8_t* pixels, int w, int h, bool rgba, Encoded& out);

    PngEncoder _png;
    Encoded _buffers[2];
    int _next = 0;
};

}  // namespace velto::host
