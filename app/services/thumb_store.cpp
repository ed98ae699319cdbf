/*
 * Keeps reduced JPEG copies of pictures on disk, where the file name doubles as the validity
 * check: find and keep both compute it from the source's path, size and time, so a changed source
 * misses its old copy. prune recomputes the names from the path stored inside each JPEG to spot
 * copies that no longer match, and takes a copy's modification time as its last use.
 * keepThumbOfSaved runs a saved picture through reduceToThumb and hands the result to FreshThumbs,
 * then to the store.
 */
#include "thumb_store.h"

#include "fresh_thumbs.h"
#include "settings/data_dir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace velto {
namespace {

// keep writes the source's path under this key and prune reads it back; with another key, prune
// would find no source in the copies already kept and delete them.
const QString sourceKey = QStringLiteral("Source");

QString nameFor(const QFileInfo& source) {
    const QByteArray key = source.absoluteFilePath().toUtf8() + '\n' +
                           QByteArray::number(source.size()) + '\n' +
                           QByteArray::number(source.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".jpg");
}

}  // namespace

ThumbStore::ThumbStore(QString dir) : dir_(std::move(dir)) {}

QString ThumbStore::defaultDir() {
    return QDir(dataDir()).filePath(QStringLiteral("thumbcache"));
}

QImage ThumbStore::find(const QFileInfo& source) const {
    if (dir_.isEmpty()) return {};
    const QString path = QDir(dir_).filePath(nameFor(source));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImage kept;
    kept.load(&file, "jpg");
    // Marks it as recently used for prune().
    if (!kept.isNull())
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return kept;
}

void ThumbStore::keep(const QImage& reduced, const QFileInfo& source) const {
    if (dir_.isEmpty() || reduced.isNull() || !QDir().mkpath(dir_)) return;
    QSaveFile file(QDir(dir_).filePath(nameFor(source)));
    if (!file.open(QIODevice::WriteOnly)) return;
    QImage opaque = reduced.convertToFormat(QImage::Format_RGB32);
    opaque.setText(sourceKey, source.absoluteFilePath());
    QImageWriter writer(&file, "jpg");
    writer.setQuality(88);
    // Without commit, QSaveFile drops its temporary file when destroyed, so a failed encode leaves
    // an earlier copy untouched.
    if (writer.write(opaque)) file.commit();
}

void ThumbStore::prune(qint64 limitBytes) const {
    if (dir_.isEmpty()) return;
    QFileInfoList kept;
    for (const QFileInfo& copy : QDir(dir_).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files)) {
        QImageReader reader(copy.absoluteFilePath());
        const QString source = reader.text(sourceKey);
        const QFileInfo current(source);
        // The last test catches a source that still exists with another size or time: its name now
        // hashes differently from the copy's.
        if (source.isEmpty() || !current.isFile() || nameFor(current) != copy.fileName())
            QFile::remove(copy.absoluteFilePath());
        else
            kept.push_back(copy);
    }
    std::sort(kept.begin(), kept.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    // Newest first, and removed copies still count towards the total, so everything after the
    // first excess goes too: with a limit of 100 and sizes 60, 50 and 10, only the 60 stays.
    qint64 total = 0;
    for (const QFileInfo& copy : kept) {
        total += copy.size();
        if (total > limitBytes) QFile::remove(copy.absoluteFilePath());
    }
}

QImage reduceToThumb(const QImage& picture) {
    if (picture.width() <= thumbWidth) return picture;
    // 1920 x 1080 gives 1080 * 460 / 1920 = 258 rows. A very flat picture, 5000 x 5, would give 0,
    // hence the minimum of 1.
    const int h = std::max(1, int(qint64(picture.height()) * thumbWidth / picture.width()));
    return picture.scaled(thumbWidth, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QFuture<void> keepThumbOfSaved(QImage picture, QString file, QString dir) {
    // The file's size and time are read here, right after its write: a later write to the same
    // file must not get this picture's copy.
    const QFileInfo source(file);
    if (!source.isFile()) return QtFuture::makeReadyFuture();
    if (picture.width() <= thumbWidth) {
        // A copy: the picture may share the saving buffer, which must be free for the next save.
        FreshThumbs::instance().put(source,
                                    picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return QtFuture::makeReadyFuture();
    }
    // The worker owns its picture, source and folder by value, so it does not depend on the
    // caller's variables. The memory copy comes first and does not wait for the JPEG; an empty dir
    // skips only the disk part.
    return QtConcurrent::run([picture = std::move(picture), source, dir = std::move(dir)] {
        const QImage reduced =
            reduceToThumb(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        FreshThumbs::instance().put(source, reduced);
        ThumbStore(dir).keep(reduced, source);
    });
}

}  // namespace velto
