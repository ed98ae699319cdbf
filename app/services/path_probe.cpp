/*
 * Queries the file system about a path, returning failures as text, and converts paths between Qt
 * and the standard library through UTF-16.
 */
#include "path_probe.h"

#include <QDir>

namespace velto {

PathProbe probePath(const QString& path, bool followLinks) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status;
    try {
        // The conversion can throw even though the status calls report through ec.
        const fs::path p = toStdPath(path);
        status = followLinks ? fs::status(p, ec) : fs::symlink_status(p, ec);
    } catch (const std::exception& e) {
        return {false, false, QString::fromLocal8Bit(e.what())};
    }
    // Checked before ec, which may be set for a missing path too and would turn that answer into
    // an error.
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return {false, false, QString::fromLocal8Bit(ec.message())};
    return {true, status.type() == fs::file_type::directory, {}};
}

QString joinPath(const QString& a, const QString& b) {
    return QDir::toNativeSeparators(QDir(a).filePath(b));
}

std::filesystem::path toStdPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString fromStdPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

}  // namespace velto
