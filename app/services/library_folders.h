#pragma once

#include <QString>

#include <map>

namespace velto {

// Where screenshots and recordings are stored.
struct LibraryFolders {
    QString images;
    QString videos;
};

// The base of the fall-back folders: USERPROFILE, else HOME, else the data folder.
QString profileFolder();

// "Captures VELTO" inside the host's "pictures" and "videos" folders; a missing or empty entry
// falls back to "Pictures" or "Videos" inside profile.
LibraryFolders libraryFolders(const std::map<QString, QString>& known, const QString& profile);

}  // namespace velto
