/*
 * Picks the data folder's path from the environment without creating it; a variable set to an
 * empty string counts as unset and the next choice is tried.
 */
#include "data_dir.h"

#include <QDir>

namespace velto {

QString dataDir() {
    const QString name = QStringLiteral("VELTO CAPTURE");
    for (const char* var : {"APPDATA", "XDG_DATA_HOME"}) {
        const QString base = qEnvironmentVariable(var);
        if (!base.isEmpty()) return QDir(base).filePath(name);
    }
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) return QDir(home).filePath(QStringLiteral(".local/share/") + name);
    return QDir(QDir::tempPath()).filePath(name);
}

}  // namespace velto
