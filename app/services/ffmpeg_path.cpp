/*
 * Picks the encoder program, preferring a copy bundled beside the application.
 */
#include "ffmpeg_path.h"

#include "ffmpeg_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velto {

QString ffmpegPath() {
    return ffmpegPathIn(QCoreApplication::applicationDirPath(),
                        platformFfmpegProfile()->executableName());
}

QString ffmpegPathIn(const QString& appDir, const QString& executableName) {
    const QString bundled = QDir(appDir).filePath(QStringLiteral("ffmpeg/") + executableName);
    // A folder of that name does not count as the executable, so the bare name is used.
    return QFileInfo(bundled).isFile() ? bundled : executableName;
}

}  // namespace velto
