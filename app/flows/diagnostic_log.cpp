/*
 * Appends time-stamped lines to a log file that is opened anew for each call, and moves a file
 * past the cap aside before writing.
 */
#include "diagnostic_log.h"

#include "settings/data_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {
namespace {

constexpr qint64 logCapBytes = 256 * 1024;

}  // namespace

void logDiagnostic(const QString& line) {
    const QDir dir(dataDir());
    const QString path = dir.filePath(QStringLiteral("diagnostics.log"));
    // A missing file has size 0, so a first call skips this step. The line about to be written is
    // not counted.
    if (QFileInfo(path).size() > logCapBytes) {
        const QString old = dir.filePath(QStringLiteral("diagnostics.old.log"));
        // QFile::rename refuses to overwrite, so the older copy has to go first.
        QFile::remove(old);
        QFile::rename(path, old);
    }
    dir.mkpath(QStringLiteral("."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    file.write((stamp + u' ' + line + u'\n').toUtf8());
}

}  // namespace velto
