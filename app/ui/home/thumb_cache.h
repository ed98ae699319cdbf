#pragma once

#include "thumb_picture.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <list>

namespace velto::home {

// The gallery's decoded pictures: read on a pool of worker threads, never on the UI thread,
// and kept in memory for the most recent captures so that the page opens again at once (and
// reduced on disk between runs, see readThumbPicture). A capture is
// known by its file and modification time, so a changed file is read again.
class ThumbCache : public QObject {
    Q_OBJECT
public:
    static ThumbCache& instance();
    explicit ThumbCache(QObject* parent = nullptr);

    // The picture when known; otherwise starts reading it (once) and announces ready(), which
    // may come before this returns when the reading is already over.
    std::optional<ThumbPicture> find(const Capture& capture);
    void clear();

signals:
    void ready(const QString& file);

private:
    struct Key {
        QString file;
        qint64 modified;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed) {
            return qHashMulti(seed, k.file, k.modified);
        }
    };
    void store(const Key& key, ThumbPicture picture);

    QThreadPool pool_;
    QHash<Key, ThumbPicture> pictures_;
    std::list<Key> order_;  // oldest first
    QHash<Key, bool> pending_;
};

}  // namespace velto::home
