/*
 * Encodes pixels as PNG or JPEG and writes the result through a QSaveFile, which discards its
 * temporary file on any return before commit().
 */
#include "image_file_writer.h"

#include <QSaveFile>

namespace velto::host {

namespace {

// A short write counts as a failure, like the -1 that write() returns on error.
bool writeAll(QSaveFile& file, std::span<const uint8_t> bytes) {
    const auto size = qint64(bytes.size());
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

}  // namespace

bool ImageFileWriter::save(const uint8_t* pixels, int w, int h, bool rgba, const QString& path,
                           bool jpg) {
    // Opened first: a missing or unwritable folder fails before the encoding work.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (jpg) {
        if (!_jpeg.encode(pixels, w, h, rgba) || !writeAll(file, _jpeg.bytes())) return false;
    } else {
        if (!_png.encode(pixels, w, h, rgba)) return false;
        // The pieces form one PNG, so their order matters.
        for (const auto piece : _png.pieces()) {
            if (!writeAll(file, piece)) return false;
        }
    }
    return file.commit();
}

}  // namespace velto::host
