/*
 * Keeps reduced pictures in a small queue, guarded by a mutex, between the code that puts them and
 * the code that takes them. Both sides make the path absolute and turn the time into milliseconds,
 * so that their keys compare equal.
 */
#include "fresh_thumbs.h"

#include <QMutexLocker>

#include <algorithm>

namespace velto {
namespace {

// More than the saves a user can make before the gallery lists them.
constexpr std::size_t held = 8;

}  // namespace

FreshThumbs& FreshThumbs::instance() {
    static FreshThumbs thumbs;
    return thumbs;
}

void FreshThumbs::put(const QFileInfo& source, QImage reduced) {
    if (reduced.isNull()) return;
    const QString file = source.absoluteFilePath();
    const qint64 modified = source.lastModified().toMSecsSinceEpoch();
    const QMutexLocker hold(&lock_);
    // Dropping the file's earlier picture first leaves at most one entry for each path.
    std::erase_if(entries_, [&](const Entry& e) { return e.file == file; });
    entries_.push_back({file, modified, std::move(reduced)});
    // With eight entries held, a ninth pushes out the oldest.
    if (entries_.size() > held) entries_.pop_front();
}

std::optional<QImage> FreshThumbs::take(const QString& file, const QDateTime& modified) {
    const QString path = QFileInfo(file).absoluteFilePath();
    const qint64 time = modified.toMSecsSinceEpoch();
    const QMutexLocker hold(&lock_);
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.file == path && e.modified == time;
    });
    if (it == entries_.end()) return std::nullopt;
    QImage picture = std::move(it->picture);
    entries_.erase(it);
    return picture;
}

}  // namespace velto
