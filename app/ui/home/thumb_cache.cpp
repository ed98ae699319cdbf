#include "thumb_cache.h"

#include "services/fresh_thumbs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <utility>

namespace velto::home {
namespace {

using namespace std::chrono_literals;

// Two pages of the gallery.
constexpr qsizetype kept = 80;
// About a thousand reduced copies; the clean-up waits until the first gallery is shown.
constexpr qint64 diskLimit = 48ll << 20;
constexpr auto pruneDelay = 20s;

}  // namespace

ThumbCache& ThumbCache::instance() {
    static ThumbCache cache;
    return cache;
}

ThumbCache::ThumbCache(int threads, QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
    QTimer::singleShot(pruneDelay, this,
                       [this] { pool_.start([] { ThumbStore().prune(diskLimit); }); });
}

ThumbCache::Key ThumbCache::keyOf(const Capture& capture) {
    return {capture.file(), capture.modified().toMSecsSinceEpoch()};
}

std::optional<ThumbPicture> ThumbCache::find(const Capture& capture) {
    const Key key = keyOf(capture);
    if (auto it = pictures_.constFind(key); it != pictures_.constEnd()) return *it;
    // Just saved by the program: the saved pixels, not the file read back.
    if (std::optional<QImage> fresh =
            FreshThumbs::instance().take(capture.file(), capture.modified())) {
        ThumbPicture picture{ThumbPicture::Kind::picture, std::move(*fresh)};
        store(key, picture);
        return picture;
    }
    if (auto it = pending_.find(key); it != pending_.end()) {
        ++*it;
        return std::nullopt;
    }
    pending_.insert(key, 1);
    waiting_.push_back(capture);
    startSoon();
    return std::nullopt;
}

// Pictures asked for while a page is built start being read once the toolkit has painted it: the
// paint is posted at low priority, this after it. Until then the readers would take the cores
// from the page's first frame, the longest piece of work the UI thread does when it opens, and
// the tiles in view have said by then which pictures they want first.
void ThumbCache::startSoon() {
    if (std::exchange(startPosted_, true)) return;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority - 1);
}

bool ThumbCache::event(QEvent* event) {
    if (event->type() != QEvent::User) return QObject::event(event);
    startPosted_ = false;
    startWaiting();
    return true;
}

namespace {

std::deque<Capture>::iterator findIn(std::deque<Capture>& queue, const Capture& capture) {
    return std::find_if(queue.begin(), queue.end(), [&](const Capture& c) {
        return c.file() == capture.file() && c.modified() == capture.modified();
    });
}

}  // namespace

// Tiles in view are painted top to bottom, so the pictures they hurry keep that order.
void ThumbCache::hurry(const Capture& capture) {
    const auto it = findIn(waiting_, capture);
    if (it == waiting_.end()) return;
    urgent_.push_back(*it);
    waiting_.erase(it);
}

void ThumbCache::forget(const Capture& capture) {
    const Key key = keyOf(capture);
    std::deque<Capture>& queue = findIn(urgent_, capture) != urgent_.end() ? urgent_ : waiting_;
    const auto it = findIn(queue, capture);
    // A picture being read is finished anyway.
    if (it == queue.end() || --pending_[key] > 0) return;
    queue.erase(it);
    pending_.remove(key);
}

// Hands the pool only as many pictures as it has threads, so that the order can still change.
void ThumbCache::startWaiting() {
    while (busy_ < pool_.maxThreadCount() && !(urgent_.empty() && waiting_.empty())) {
        std::deque<Capture>& queue = urgent_.empty() ? waiting_ : urgent_;
        const Capture capture = queue.front();
        queue.pop_front();
        ++busy_;
        QFuture<ThumbRead> future =
            QtConcurrent::run(&pool_, [capture] { return readThumbPicture(capture); });
        future.then(this, [this, key = keyOf(capture)](ThumbRead read) {
            --busy_;
            pending_.remove(key);
            if (read.unkept && !isUnkept(*read.unkept))
                unkept_.push_back({read.picture.image, std::move(*read.unkept)});
            store(key, std::move(read.picture));
            emit ready(key.file);
            startWaiting();
        });
    }
    startKeeping();
}

// A picture read again before its copy was written (the page built anew) is kept once.
bool ThumbCache::isUnkept(const QFileInfo& source) const {
    return std::any_of(unkept_.begin(), unkept_.end(), [&](const Unkept& u) {
        return u.source.filePath() == source.filePath() &&
               u.source.lastModified() == source.lastModified() && u.source.size() == source.size();
    });
}

// Writing a copy (encoding it, and the file system's sync) takes a thread for as long as reading
// a picture: it waits until every picture asked for is being read, and copies are written one at
// a time, so that a picture asked for meanwhile finds a thread free.
void ThumbCache::startKeeping() {
    if (keeping_ || busy_ >= pool_.maxThreadCount() || !urgent_.empty() || !waiting_.empty() ||
        unkept_.empty())
        return;
    keeping_ = true;
    ++busy_;
    QtConcurrent::run(&pool_, [copy = std::move(unkept_.front())] {
        ThumbStore().keep(copy.image, copy.source);
    }).then(this, [this] {
        keeping_ = false;
        --busy_;
        startWaiting();
    });
    unkept_.pop_front();
}

void ThumbCache::store(const Key& key, ThumbPicture picture) {
    if (!pictures_.contains(key)) order_.push_back(key);
    pictures_.insert(key, std::move(picture));
    faces_.remove(key);
    while (pictures_.size() > kept) {
        faces_.remove(order_.front());
        pictures_.remove(order_.front());
        order_.pop_front();
    }
}

QImage ThumbCache::face(const Capture& capture) const {
    return faces_.value(keyOf(capture));
}

void ThumbCache::keepFace(const Capture& capture, QImage face) {
    const Key key = keyOf(capture);
    if (pictures_.contains(key)) faces_.insert(key, std::move(face));
}

void ThumbCache::clear() {
    faces_.clear();
    pictures_.clear();
    order_.clear();
}

}  // namespace velto::home
