#pragma once

#include <QCoroTask>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace velto {

// Copies of the program running at once (one per display) each work in a folder of their own:
// "<base>" for the first, then "<base>.2", "<base>.3" … A lock file beside each folder
// ("<folder>.lock") names the copy that holds it; the lock frees itself when that copy ends, even
// by a crash, so that what it left can be recovered by another copy without ever touching the
// folder of one that still runs.

// Holds the folder for this copy until the returned lock is destroyed; none when another running
// copy holds it or the lock file cannot be written.
std::unique_ptr<QLockFile> lockFolder(const QString& folder);

struct ClaimedFolder {
    QString path;
    std::unique_ptr<QLockFile> lock;  // none when no lock could be written at all
};

// The first folder of the series that no running copy holds, held from now on. Where no lock file
// can be written (a read-only data folder), the base folder without a lock, as a lone copy uses it.
ClaimedFolder claimFolder(const QString& base);

// The folders of the series that exist, the base first, then by number.
QStringList folderSeries(const QString& base);

// Waits, at most for the limit, until the lock file at path is held for this copy, for a short
// step that the copies must take one at a time. None when the limit passed.
QCoro::Task<std::unique_ptr<QLockFile>> waitForLock(QString path, std::chrono::milliseconds limit);

}  // namespace velto
