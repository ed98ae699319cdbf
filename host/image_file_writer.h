#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "jpeg_encoder.h"

namespace velto::host {

// Writes picture files whole or not at all: under a temporary name in the target folder, flushed
// to disk and renamed into place, so a failure leaves any earlier file as it was and no partial
// file behind.
class ImageFileWriter {
public:
    // An encoded file (the PNG comes from SharedPng); an empty one is refused.
    static bool write(const QByteArray& file, const QString& path);

    // 32-bit pixels (w × h, rows from the top, B,G,R,A unless rgba) as a JPEG of quality 0.92.
    // Synchronous and meant for a worker thread; it keeps the encoder's buffers between calls and
    // is not re-entrant: one call at a time.
    bool saveJpeg(const uint8_t* pixels, int w, int h, bool rgba, const QString& path);

private:
    JpegEncoder _jpeg;
};

}  // namespace velto::host
