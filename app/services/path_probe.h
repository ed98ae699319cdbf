#pragma once

#include <QString>

#include <filesystem>

namespace velto {

// What is at a path, told apart from a failure to look (a loop of links, a name too long, no
// permission on a parent folder): "not there" is an answer, not an error.
struct PathProbe {
    bool exists = false;
    bool isFolder = false;
    QString error;  // set when the file system could not answer
};

// Links are followed when followLinks is true; otherwise a link, even a broken one, exists.
PathProbe probePath(const QString& path, bool followLinks);

// a and b joined with the platform's separator.
QString joinPath(const QString& a, const QString& b);

// Conversions between Qt's paths and the standard library's; both throw std::system_error for
// text that has no encoding on the other side.
std::filesystem::path toStdPath(const QString& path);
QString fromStdPath(const std::filesystem::path& path);

}  // namespace velto
