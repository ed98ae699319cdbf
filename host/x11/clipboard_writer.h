#pragma once

#include "shared_png.h"

namespace velto::host {

// Puts pictures on the X11 clipboard as "image/png" and "image/bmp" (a 24-bit Windows bitmap
// file). Qt serves them to other programs while this process runs.
//
// Taking the clipboard does not wait for the encodings: the PNG is encoded on a worker (and
// shared with a save of the same picture), the bitmap is built when a program first asks for it.
// A program that asks before the PNG is ready waits for it. GUI thread only; needs a
// QGuiApplication.
class ClipboardWriter {
public:
    explicit ClipboardWriter(SharedPng& png) : png_(png) {}

    // True when this process owns the clipboard with the new picture afterwards. A picture that
    // cannot be encoded (empty, too few bytes, too large for a bitmap) leaves the clipboard as it
    // was.
    bool copyImage(const Picture& picture);

private:
    SharedPng& png_;
};

}  // namespace velto::host
