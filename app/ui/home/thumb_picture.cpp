/*
 * Produces the picture a gallery tile shows, trying the store's reduced copy first and decoding
 * the source file only when there is none. A freshly reduced picture goes back together with the
 * file information gathered before the read, so the caller can write the copy later.
 */
#include "thumb_picture.h"

#include "reduced_png.h"

#include <QFileInfo>
#include <QImageReader>

namespace velto::home {
namespace {

// Screenshots are read by the reduced PNG reader; JPEG files are scaled while they are decoded.
QImage readScaled(const QString& path, bool* reduced) {
    // A null image inside the optional also ends the read: QImageReader gets no second try, and
    // the caller reports the picture as broken.
    if (std::optional<QImage> png = readReducedPng(path, thumbWidth)) {
        *reduced = !png->isNull();
        return std::move(*png);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    *reduced = size.isValid() && size.width() > thumbWidth;
    // Smaller pictures keep their size. The height is rounded down but held to 1, so a very flat
    // picture keeps a row.
    if (*reduced)
        reader.setScaledSize(
            QSize(thumbWidth, std::max(1, size.height() * thumbWidth / size.width())));
    return reader.read();
}

}  // namespace

ThumbRead readThumbPicture(const Capture& capture, const QString& cacheDir) {
    const QString path = capture.isVideo() ? capture.thumb() : capture.file();
    const QFileInfo source(path);
    if (capture.isVideo() && !source.isFile()) return {};
    if (QImage kept = ThumbStore(cacheDir).find(source); !kept.isNull())
        return {{ThumbPicture::Kind::picture, std::move(kept)}, std::nullopt};
    bool reduced = false;
    QImage image = readScaled(path, &reduced);
    if (image.isNull()) return {{ThumbPicture::Kind::broken, {}}, std::nullopt};
    return {{ThumbPicture::Kind::picture, std::move(image)},
            reduced ? std::optional(source) : std::nullopt};
}

}  // namespace velto::home
