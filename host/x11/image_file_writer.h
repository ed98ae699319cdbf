#pragma once

#include <QString>

#include <cstdint>

#include "jpeg_encoder.h"
#include "png_encoder.h"

namespace velto::host {

// Saves 32-bit pixels (w × h, rows from the top, B,G,R,A unless rgba) as a 24-bit PNG, or JPEG
// when jpg is set, whatever the path's extension. The file is written under a temporary name in
// the target folder, flushed to disk and renamed into place, so a failure leaves any earlier file
// as it was and no partial file behind.
//
// One instance lives for the process and keeps the encoders' buffers between calls. save is
// synchronous and meant for a worker thread; it is not re-entrant: one call at a time.
class ImageFileWriter {
public:
    bool save(const uint8_t* pixels, int w, int h, bool rgba, const QString& path, bool jpg);

private:
    PngEncoder _png;
    JpegEncoder _jpeg;
};

}  // namespace velto::host
