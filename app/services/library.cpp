/*
 * Lists, names and deletes the captures of two folders. Folder changes seen by watch_, as well as
 * the library's own saves and deletions, lead to refresh(), which runs the listing through
 * runListing_, replaces items_ and emits changed(). New files are named from a time and then
 * passed through unique(), which steps past names already taken.
 */
#include "library.h"

#include "flows/detached_flow.h"
#include "native.h"
#include "path_probe.h"
#include "settings/settings.h"
#include "thumb_store.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace velto {
namespace {

// A file being written or many files copied are listed once, after this quiet time.
constexpr std::chrono::milliseconds quietTime{300};

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Something, even a broken link, is at path; throws when the file system cannot tell.
bool occupied(const QString& path) {
    const PathProbe probe = probePath(path, false);
    if (!probe.error.isEmpty())
        throw LibraryError(QStringLiteral("Cannot check existence of file %1 (%2)")
                               .arg(path, probe.error)
                               .toStdString());
    return probe.exists;
}

// The position of the extension's dot in path's file name, or the end when it has none.
qsizetype extensionStart(const QString& path) {
    const qsizetype nameStart =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator())) + 1;
    // The dot must come after the first character of the name: "/a.b/shot" and "/a/.hidden" both
    // give the end of the path, so a number is added after the whole name.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? dot : path.size();
}

}  // namespace

Library& Library::instance() {
    static Library library;
    return library;
}

Library::Library(QObject* parent)
    : QObject(parent),
      clock_([] { return QDateTime::currentDateTime(); }),
      runListing_(
          [](std::function<CaptureListing()> job) { return QtConcurrent::run(std::move(job)); }),
      watch_([this] { runDetached(refresh(), "listing the captures again"); }, quietTime) {}

void Library::setFolders(LibraryFolders folders) {
    folders_ = std::move(folders);
    // Until watching is on the folders are only stored; setWatching() then hands them to the
    // watch.
    if (watching_) watch_.watch({folders_.images, folders_.videos});
}

void Library::setWatching(bool on) {
    watching_ = on;
    watch_.watch(on ? QStringList{folders_.images, folders_.videos} : QStringList());
}

QCoro::Task<> Library::init() {
    const auto known = co_await Native::folders();
    setFolders(libraryFolders(known, profileFolder()));
    // Watching starts before the first listing, so a file added while that listing runs leads to
    // another one.
    setWatching(true);
    co_await refresh();
}

QCoro::Task<> Library::refresh() {
    // Tickets number the listings in the order they start. If listing 2 finishes first,
    // newestApplied_ becomes 2, and listing 1 is dropped when it arrives, because 1 < 2.
    const quint64 ticket = ++listingsStarted_;
    // The job takes its own copy of the folders, since setFolders() may replace folders_ while it
    // runs on another thread.
    auto job = [folders = folders_] {
        return listCaptures(folders.images, folders.videos, maxItems);
    };
    CaptureListing listing = co_await runListing_(std::move(job));
    if (!listing.error.isEmpty()) throw LibraryError(listing.error.toStdString());
    if (ticket < newestApplied_) co_return;
    newestApplied_ = ticket;
    items_ = std::move(listing.items);
    emit changed();
}

QCoro::Task<QString> Library::newImageFile() {
    co_return newFile(folders_.images, newName(QStringLiteral("png")));
}

QCoro::Task<QString> Library::newVideoFile(std::optional<QDateTime> at) {
    const QString ext = QStringLiteral("mp4");
    co_return newFile(folders_.videos, at ? newName(ext, *at) : newName(ext));
}

QString Library::newFile(const QString& folder, const QString& name) const {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw LibraryError(QStringLiteral("Cannot create folder %1").arg(folder).toStdString());
    return unique(joinPath(folder, name));
}

QString Library::newName(const QString& ext) const {
    return newName(ext, clock_());
}

QString Library::newName(const QString& ext, const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    // The time is parted by dots because Windows file names cannot hold colons.
    return QStringLiteral("Capture %1-%2-%3 %4 %5.%6.%7.%8")
        .arg(QString::number(d.year()), twoDigits(d.month()), twoDigits(d.day()),
             velto::tr("à", "at"), twoDigits(t.hour()), twoDigits(t.minute()),
             twoDigits(t.second()), ext);
}

QString Library::unique(const QString& path) {
    if (!occupied(path)) return path;
    const qsizetype dot = extensionStart(path);
    const QString stem = path.left(dot), ext = path.mid(dot);
    // With "shot.png" and "shot (2).png" taken, the result is "shot (3).png". An existence check
    // that fails throws out of the loop, so an unknown state never counts as free.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), ext);
        if (!occupied(candidate)) return candidate;
    }
}

QCoro::Task<> Library::refreshWithThumb(QImage picture, QString file) {
    if (listsPicture(file)) {
        // The copy is awaited before the listing, so it has been dealt with by the time changed()
        // makes the gallery redraw.
        QFuture<void> kept = keepThumbOfSaved(std::move(picture), file);
        co_await kept;
    }
    co_await refresh();
}

bool Library::listsPicture(const QString& file) const {
    if (file.isEmpty() || folders_.images.isEmpty()) return false;
    const QFileInfo info(file);
    const QString type = info.suffix().toLower();
    const bool picture = type == QLatin1String("png") || type == QLatin1String("jpg") ||
                         type == QLatin1String("jpeg");
    // A name such as ".png" has an empty base name and is refused. Only the file's direct folder
    // is compared, so pictures in subfolders do not count.
    return picture && !info.completeBaseName().isEmpty() &&
           QDir(info.absolutePath()) == QDir(folders_.images);
}

QCoro::Task<> Library::deleteCapture(Capture capture) {
    if (QFile::remove(capture.file())) QFile::remove(capture.thumb());
    try {
        co_await refresh();
    } catch (const LibraryError&) {
        // The file is gone either way; the gallery keeps its last list until the next refresh.
    }
}

}  // namespace velto
