#include "thumb_picture.h"

#include <QFileInfo>
#include <QImageReader>

namespace velto::home {

ThumbPicture readThumbPicture(const Capture& capture) {
    const QString path = capture.isVideo() ? capture.thumb() : capture.file();
    if (capture.isVideo() && !QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > thumbWidth)
        reader.setScaledSize(
            QSize(thumbWidth, std::max(1, size.height() * thumbWidth / size.width())));
    QImage image = reader.read();
    if (image.isNull()) return {ThumbPicture::Kind::broken, {}};
    return {ThumbPicture::Kind::picture, std::move(image)};
}

}  // namespace velto::home
