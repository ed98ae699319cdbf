/*
 * Derives a capture's kind, name and thumbnail path from its stored file path.
 */
#include "capture_item.h"

#include "settings/data_dir.h"

#include <QDir>
#include <QFileInfo>

namespace velto {

bool Capture::isVideo() const {
    return QFileInfo(file_).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0;
}

QString Capture::name() const {
    return QFileInfo(file_).fileName();
}

QString Capture::thumb() const {
    // Only the last extension goes: "clip.v2.mp4" leaves "clip.v2", so its thumbnail is
    // "clip.v2.jpg".
    const QString base = QFileInfo(file_).completeBaseName();
    const QString path = QDir(dataDir()).filePath(QStringLiteral("thumbs/") + base + ".jpg");
    return QDir::toNativeSeparators(path);
}

}  // namespace velto
