/*
 * Creates, deletes and sets aside one folder, known only by its path.
 */
#include "working_folder.h"

#include <QDir>
#include <QFileInfo>

namespace velto {
namespace {

QString freeSibling(const QString& base) {
    if (!QFileInfo::exists(base)) return base;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

}  // namespace

// cleanPath drops a trailing slash; with it, the suffix keepAside appends would name a child of
// the folder instead of a sibling.
WorkingFolder::WorkingFolder(const QString& path) : path_(QDir::cleanPath(path)) {}

QString WorkingFolder::file(const QString& name) const {
    return QDir(path_).filePath(name);
}

void WorkingFolder::recreate() const {
    remove();
    QDir().mkpath(path_);
}

void WorkingFolder::remove() const {
    QDir(path_).removeRecursively();
}

QString WorkingFolder::keepAside(const QDateTime& now) const {
    // Dots separate the time because Windows allows no colons in file names.
    const QString kept =
        freeSibling(path_ + u'-' + now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    return QDir().rename(path_, kept) ? kept : path_;
}

}  // namespace velto
