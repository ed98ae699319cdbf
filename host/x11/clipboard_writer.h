#pragma once

#include "clipboard_handover.h"
#include "shared_png.h"

#include <functional>

namespace velto::host {

// Puts pictures on the X11 clipboard as "image/png" (also under its older name "image/x-png")
// and "image/bmp" (a 24-bit Windows bitmap file). Qt serves them to other programs while this
// process runs; handOver() gives them to a clipboard manager before it ends.
//
// Taking the clipboard does not wait for the encodings: the PNG is encoded on a worker (and
// shared with a save of the same picture), the bitmap is built when a program first asks for it.
// A program that asks before the PNG is ready waits for it. GUI thread only; needs a
// QGuiApplication.
class ClipboardWriter {
public:
    explicit ClipboardWriter(SharedPng& png, HandoverTiming timing = {});

    // True when this process owns the clipboard with the new picture afterwards. A picture that
    // cannot be encoded (empty, too few bytes, too large for a bitmap) leaves the clipboard as it
    // was.
    bool copyImage(const Picture& picture);
    // Before the program ends: lets a clipboard manager keep the picture, then lets the clipboard
    // go. `done` once that is over, on the event loop.
    void handOver(std::function<void()> done);

private:
    SharedPng& png_;
    ClipboardHandover handover_;
};

}  // namespace velto::host
