#include "thumb_cache.h"

#include <QtConcurrent/QtConcurrentRun>

namespace velto::home {
namespace {

// Two pages of the gallery.
constexpr qsizetype kept = 80;

}  // namespace

ThumbCache& ThumbCache::instance() {
    static ThumbCache cache;
    return cache;
}

ThumbCache::ThumbCache(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

std::optional<ThumbPicture> ThumbCache::find(const Capture& capture) {
    const Key key{capture.file(), capture.modified().toMSecsSinceEpoch()};
    if (auto it = pictures_.constFind(key); it != pictures_.constEnd()) return *it;
    if (pending_.contains(key)) return std::nullopt;
    pending_.insert(key, true);
    QFuture<ThumbPicture> future =
        QtConcurrent::run(&pool_, [capture] { return readThumbPicture(capture); });
    future.then(this, [this, key](ThumbPicture picture) {
        pending_.remove(key);
        store(key, std::move(picture));
        emit ready(key.file);
    });
    return std::nullopt;
}

void ThumbCache::store(const Key& key, ThumbPicture picture) {
    if (!pictures_.contains(key)) order_.push_back(key);
    pictures_.insert(key, std::move(picture));
    while (pictures_.size() > kept) {
        pictures_.remove(order_.front());
        order_.pop_front();
    }
}

void ThumbCache::clear() {
    pictures_.clear();
    order_.clear();
}

}  // namespace velto::home
