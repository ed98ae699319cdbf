/*
 * Works out the two capture folders from a map of known folders, falling back to subfolders of a
 * profile folder.
 */
#include "library_folders.h"

#include "path_probe.h"
#include "settings/data_dir.h"

namespace velto {
namespace {

// With key "pictures" mapped to "/data/pics" the result is "/data/pics/Captures VELTO"; with no
// entry and profile "/home/u" it is "/home/u/Pictures/Captures VELTO".
QString captureFolder(const std::map<QString, QString>& known, const QString& key,
                      const QString& profile, const QString& fallback) {
    const auto it = known.find(key);
    const bool given = it != known.end() && !it->second.isEmpty();
    return joinPath(given ? it->second : joinPath(profile, fallback),
                    QStringLiteral("Captures VELTO"));
}

}  // namespace

QString profileFolder() {
    // An unset variable reads as an empty string, so unset and empty both move on to the next one.
    for (const char* var : {"USERPROFILE", "HOME"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty()) return value;
    }
    return dataDir();
}

LibraryFolders libraryFolders(const std::map<QString, QString>& known, const QString& profile) {
    return {captureFolder(known, QStringLiteral("pictures"), profile, QStringLiteral("Pictures")),
            captureFolder(known, QStringLiteral("videos"), profile, QStringLiteral("Videos"))};
}

}  // namespace velto
