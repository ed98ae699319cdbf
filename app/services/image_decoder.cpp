/*
 * Turns raw BGRA pixels or an image file into a QImage and reports failure as ImageError. Raw
 * pixels are wrapped in place; a file is read and decoded on a pool thread, which returns its
 * error as text in Decoded, and the awaiting coroutine throws.
 */
#include "image_decoder.h"

#include "jpeg_scan.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>

namespace velto {
namespace {

// Format_RGB32 is stored as 0xffRRGGBB words: on a little-endian machine its bytes are exactly
// blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);

struct Decoded {
    QImage image;
    QString error;
};

// Called by QImage when the last copy sharing the pixels lets go of them; frees the heap object
// that decodeBgra allocated.
void releaseBytes(void* bytes) {
    delete static_cast<channel::Bytes*>(bytes);
}

Decoded decodeData(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) return {{}, reader.errorString()};
    // The JPEG decoder fills a missing end with grey and reports success.
    if (looksLikeJpeg(data) && !jpegIsComplete(data)) return {{}, QStringLiteral("cut short")};
    return {std::move(image), {}};
}

Decoded readAndDecode(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {{}, f.errorString()};
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) return {{}, f.errorString()};
    return decodeData(data);
}

}  // namespace

QCoro::Task<QImage> decodeBgra(channel::Bytes pixels, int w, int h) {
    // Dividing the size avoids the overflow that w * h * 4 could cause, and w is known to be
    // positive by then. For 100 x 50, 20000 bytes give 50 rows and pass; 19999 give 49 and throw.
    if (w <= 0 || h <= 0 || pixels.size() / 4 / w < h)
        throw ImageError(QStringLiteral("%1 bytes do not hold %2 x %3 BGRA pixels")
                             .arg(pixels.size())
                             .arg(w)
                             .arg(h)
                             .toStdString());
    const uchar* data = pixels.data();
    auto* keepAlive = new channel::Bytes(std::move(pixels));
    co_return QImage(data, w, h, qsizetype(w) * 4, QImage::Format_RGB32, releaseBytes, keepAlive);
}

QCoro::Task<QImage> decodeFile(QString file) {
    const Decoded decoded = co_await QtConcurrent::run(readAndDecode, file);
    if (decoded.image.isNull())
        throw ImageError(
            QStringLiteral("Cannot decode %1: %2").arg(file, decoded.error).toStdString());
    co_return decoded.image;
}

}  // namespace velto
