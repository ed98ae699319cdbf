#include "thumb_picture.h"

#include "data_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace velto::home {
namespace {

// The reduced copy's name: a changed file (new size or time) gets a new one.
QString cachedName(const QFileInfo& source) {
    const QByteArray key = source.absoluteFilePath().toUtf8() + '\n' +
                           QByteArray::number(source.size()) + '\n' +
                           QByteArray::number(source.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".jpg");
}

QImage readScaled(const QString& path, bool* reduced) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    *reduced = size.isValid() && size.width() > thumbWidth;
    if (*reduced)
        reader.setScaledSize(
            QSize(thumbWidth, std::max(1, size.height() * thumbWidth / size.width())));
    return reader.read();
}

// Written whole or not at all; a failure only costs the next run a full decode.
void keep(const QImage& image, const QString& cacheDir, const QString& name) {
    if (!QDir().mkpath(cacheDir)) return;
    QSaveFile file(QDir(cacheDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(88);
    if (writer.write(image.convertToFormat(QImage::Format_RGB32))) file.commit();
}

}  // namespace

QString thumbCacheDir() {
    return QDir(dataDir()).filePath(QStringLiteral("thumbcache"));
}

ThumbPicture readThumbPicture(const Capture& capture, const QString& cacheDir) {
    const QString path = capture.isVideo() ? capture.thumb() : capture.file();
    const QFileInfo source(path);
    if (capture.isVideo() && !source.isFile()) return {};
    const QString name = cachedName(source);
    if (!cacheDir.isEmpty()) {
        QImage kept(QDir(cacheDir).filePath(name));
        if (!kept.isNull()) return {ThumbPicture::Kind::picture, std::move(kept)};
    }
    bool reduced = false;
    QImage image = readScaled(path, &reduced);
    if (image.isNull()) return {ThumbPicture::Kind::broken, {}};
    if (reduced && !cacheDir.isEmpty()) keep(image, cacheDir, name);
    return {ThumbPicture::Kind::picture, std::move(image)};
}

}  // namespace velto::home
