#pragma once

#include "capture_item.h"
#include "capture_listing.h"
#include "folder_watch.h"
#include "library_folders.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QObject>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velto {

// A capture folder or file name that could not be examined or created.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Knows where captures are stored, hands out free names for new ones and keeps the most recent
// ones for the gallery, which redraws on changed(). Once init() has run (or watching is turned
// on), it lists again whenever either folder changes, so other programs' changes show too.
class Library : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxItems = 40;
    using Clock = std::function<QDateTime()>;
    // Runs a listing away from the UI thread.
    using ListingRunner = std::function<QFuture<CaptureListing>(std::function<CaptureListing()>)>;

    static Library& instance();
    explicit Library(QObject* parent = nullptr);

    // Fixes the folders from the host's known folders, then lists them. Fails when the host
    // cannot answer or the listing fails.
    QCoro::Task<> init();
    // Re-lists both folders and replaces items(). When listings overlap, the one started last
    // wins: an earlier one that finishes later is dropped. Fails with "Exists failed" when a
    // folder's existence cannot be determined; items() then stays as it was.
    QCoro::Task<> refresh();
    // A free name for a new screenshot or recording in its folder, created with its parents
    // if missing.
    QCoro::Task<QString> newImageFile();
    // A recording is named at the given time, the clock's when none.
    QCoro::Task<QString> newVideoFile(std::optional<QDateTime> at = std::nullopt);
    // "Capture 2025-03-07 at 09.05.02.png" for ext "png", "à" in French, at the clock's time.
    QString newName(const QString& ext) const;
    static QString newName(const QString& ext, const QDateTime& at);
    // path when nothing is there, else the first free "name (n).ext" for n = 2, 3, …
    static QString unique(const QString& path);
    // Keeps the gallery copy of a picture the program has just written to file, when the
    // gallery lists that file, then lists again: the gallery shows it from the copy and never
    // reads the full picture back. An empty file only lists again.
    QCoro::Task<> refreshWithThumb(QImage picture, QString file);
    // Whether the gallery lists this file: a PNG or JPEG picture right in the images folder.
    bool listsPicture(const QString& file) const;
    // Deletes the file and, if the file went, its thumbnail; then lists again. Never fails.
    QCoro::Task<> deleteCapture(Capture capture);

    // Newest first, at most maxItems, both folders mixed; empty until the first refresh.
    const std::vector<Capture>& items() const { return items_; }
    // Set by init; empty before.
    const QString& images() const { return folders_.images; }
    const QString& videos() const { return folders_.videos; }

    // Seams for tests: fixed folders, a fixed clock, listings finished in a chosen order.
    void setFolders(LibraryFolders folders);
    // Lists again after changes in the folders, or stops doing so.
    void setWatching(bool on);
    const FolderWatch& watch() const { return watch_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setListingRunner(ListingRunner runner) { runListing_ = std::move(runner); }

signals:
    void changed();

private:
    QString newFile(const QString& folder, const QString& name) const;

    LibraryFolders folders_;
    std::vector<Capture> items_;
    Clock clock_;
    ListingRunner runListing_;
    FolderWatch watch_;
    bool watching_ = false;
    quint64 listingsStarted_ = 0;
    quint64 newestApplied_ = 0;
};

}  // namespace velto
