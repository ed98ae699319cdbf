/*
 * Keeps a file system watcher pointed at a list of folders, or at the nearest existing parents of
 * missing ones, and calls back once changes have paused. Each directory signal first recomputes
 * the watched paths, then restarts a single-shot timer whose expiry runs the callback.
 */
#include "folder_watch.h"

#include <QDir>
#include <QFileInfo>

namespace velto {
namespace {

// The folder itself when it exists, else its nearest existing parent; empty when none is.
QString nearestExisting(const QString& folder) {
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        // The root is its own parent, so the climb ends here with nothing found instead of looping
        // forever.
        if (up == path) return {};
        path = up;
    }
    return path;
}

}  // namespace

FolderWatch::FolderWatch(std::function<void()> changed, std::chrono::milliseconds quiet,
                         QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    connect(&quiet_, &QTimer::timeout, this, [this] { changed_(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A missing folder may have appeared, or a watched one gone.
        rewatch();
        quiet_.start();
    });
}

void FolderWatch::watch(QStringList folders) {
    folders_ = std::move(folders);
    rewatch();
}

QStringList FolderWatch::watched() const {
    return watcher_.directories();
}

// Applies only the difference between wanted and watched paths, so a path that stays wanted is
// never unwatched in between. Missing folders with the same nearest parent share one entry.
void FolderWatch::rewatch() {
    QStringList wanted;
    for (const QString& folder : folders_) {
        const QString path = nearestExisting(folder);
        if (!path.isEmpty() && !wanted.contains(path)) wanted << path;
    }
    QStringList stale;
    for (const QString& path : watcher_.directories())
        if (!wanted.contains(path)) stale << path;
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    QStringList fresh;
    for (const QString& path : wanted)
        if (!watcher_.directories().contains(path)) fresh << path;
    if (!fresh.isEmpty()) watcher_.addPaths(fresh);
}

}  // namespace velto
