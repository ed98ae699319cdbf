#pragma once

#include "thumb_picture.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <list>
#include <optional>

namespace velto::home {

// The gallery's decoded pictures: read on a pool of worker threads (one per core), never on the
// UI thread, and kept in memory for the most recent captures so that the page opens again at
// once (and reduced on disk between runs, see readThumbPicture). Pictures are read in the order
// asked for, except that those of tiles in view go first, and those no tile waits for any more
// are dropped. Reduced copies are written to disk one at a time and only when no picture waits
// to be read, so that they never hold up a tile. A capture is known by its file and modification
// time, so a changed file is read again. Soon after start the disk copies whose source is gone are
// removed and the rest are held to a size limit.
class ThumbCache : public QObject {
    Q_OBJECT
public:
    static ThumbCache& instance();
    // Reads `threads` pictures at a time, one per core unless given.
    explicit ThumbCache(int threads = 0, QObject* parent = nullptr);

    // The picture when known; otherwise has it read (once, from when the event loop has handled
    // what is pending, a paint included) and announces ready(). Each call without an answer
    // counts as one tile waiting, until ready() or forget().
    std::optional<ThumbPicture> find(const Capture& capture);
    // A tile in view waits for this picture: it is read before those not asked for this way.
    void hurry(const Capture& capture);
    // One tile no longer waits for this picture; when none does, it is not read unless asked for
    // again.
    void forget(const Capture& capture);
    void clear();
    // Reduced copies of pictures read are still to be written to disk.
    bool keepingCopies() const { return keeping_ || !unkept_.empty(); }

    // A tile's picture scaled to its size, kept with the picture so that a page built again
    // shows it without scaling it again; null when none was kept.
    QImage face(const Capture& capture) const;
    void keepFace(const Capture& capture, QImage face);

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
    static Key keyOf(const Capture& capture);
    bool event(QEvent* event) override;
    void startSoon();
    void startWaiting();
    void store(const Key& key, ThumbPicture picture);
    void startKeeping();
    bool isUnkept(const QFileInfo& source) const;

    // A picture just reduced from its file, to be kept on disk.
    struct Unkept {
        QImage image;
        QFileInfo source;  // as it was when read: names the copy
    };

    QThreadPool pool_;
    bool startPosted_ = false;
    QHash<Key, ThumbPicture> pictures_;
    QHash<Key, QImage> faces_;  // of pictures in pictures_
    std::list<Key> order_;      // oldest first
    QHash<Key, int> pending_;   // asked for, not read yet: how many tiles wait for it
    // Asked for and not started yet, next first: those of tiles in view, then the others.
    std::deque<Capture> urgent_, waiting_;
    std::deque<Unkept> unkept_;
    int busy_ = 0;          // threads reading or keeping
    bool keeping_ = false;  // a copy is being written
};

}  // namespace velto::home
