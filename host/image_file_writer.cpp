/*
 * Both ways of saving chain their steps so that commit comes last, after every byte was accepted.
 * Any earlier failure returns false, and QSaveFile's destructor then discards the temporary file.
 */
#include "image_file_writer.h"

#include <QSaveFile>

namespace velto::host {

namespace {

bool writeAll(QSaveFile& file, std::span<const uint8_t> bytes) {
    const auto size = qint64(bytes.size());
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

}  // namespace

bool ImageFileWriter::write(const QByteArray& bytes, const QString& path) {
    if (bytes.isEmpty()) return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool ImageFileWriter::saveJpeg(const uint8_t* pixels, int w, int h, bool rgba,
                               const QString& path) {
    // Opened first: a missing or unwritable folder fails before the encoding work.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The encoded bytes are read only once encode has succeeded; they stay in the encoder's
    // buffer.
    return _jpeg.encode(pixels, w, h, rgba) && writeAll(file, _jpeg.bytes()) && file.commit();
}

}  // namespace velto::host
