#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

namespace velto {

// Gallery pictures of files the program has just written, handed from the save to the gallery
// in memory: a capture saved over shows the pixels that were saved without its file being read
// back. A file is known by its path and modification time, so a later change of the file is not
// mistaken for the saved picture. Holds a few pictures at most, each until it is taken. Safe on
// any thread.
class FreshThumbs {
public:
    static FreshThumbs& instance();

    // `reduced` is what the gallery shows of `source` as it is on disk now.
    void put(const QFileInfo& source, QImage reduced);
    // The picture put for this file at this modification time, once.
    std::optional<QImage> take(const QString& file, const QDateTime& modified);

private:
    struct Entry {
        QString file;
        qint64 modified;
        QImage picture;
    };

    QMutex lock_;
    std::deque<Entry> entries_;  // oldest first
};

}  // namespace velto
