#pragma once

#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QString>

namespace velto {

// Gallery pictures are decoded at this width at most (pixels).
inline constexpr int thumbWidth = 460;

// Reduced copies of large capture pictures, kept between runs as JPEG files in a folder
// ("thumbcache" in the data folder), each named after its source's path, size and time so that
// a changed file gets a new one, and carrying the source's path to find the copies whose source
// has gone. Every operation is safe on any thread and touches only the disk.
class ThumbStore {
public:
    explicit ThumbStore(QString dir = defaultDir());
    static QString defaultDir();

    // The kept copy of `source`, or a null image.
    QImage find(const QFileInfo& source) const;
    // Written whole or not at all; a failure only costs a full decode later.
    void keep(const QImage& reduced, const QFileInfo& source) const;
    // Removes the copies whose source is gone or has changed, then the least recently used ones
    // until the folder holds at most `limitBytes`.
    void prune(qint64 limitBytes) const;

    const QString& dir() const { return dir_; }

private:
    QString dir_;
};

// A full-size picture reduced to thumbWidth wide; pictures that are not wider stay as they are.
QImage reduceToThumb(const QImage& picture);

// Keeps the gallery copy of a picture the program has just saved to `file`, on a worker thread,
// so that its own captures never have to be read back from disk for the gallery: handed to the
// gallery in memory (FreshThumbs) and, when reduced, kept on disk for later runs.
// Done at once for a picture that needs no reduced copy.
QFuture<void> keepThumbOfSaved(QImage picture, QString file,
                               QString dir = ThumbStore::defaultDir());

}  // namespace velto
