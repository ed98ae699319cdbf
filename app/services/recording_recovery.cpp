/*
 * Rebuilds the pieces of an interrupted recording from the names and times of the files in its
 * working folder, in the form RecordingAssembly takes.
 */
#include "recording_recovery.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace velto {

std::optional<RecordingPieces> leftoverPieces(const WorkingFolder& folder) {
    static const QRegularExpression segment(QStringLiteral(R"(^seg(\d{1,6})\.mp4$)"));
    const QDir dir(folder.path());
    // Keyed by number, since sorted by name seg10.mp4 would come before seg2.mp4. Of two names
    // with the same number, such as seg1.mp4 and seg01.mp4, the first listed stays.
    std::map<int, QString> byNumber;
    for (const QString& name : dir.entryList(QDir::Files)) {
        const auto m = segment.match(name);
        if (m.hasMatch()) byNumber.emplace(m.captured(1).toInt(), dir.filePath(name));
    }
    RecordingPieces pieces{.folder = folder, .segments = {}};
    for (const auto& [number, file] : byNumber) pieces.segments += file;
    pieces.loopback = dir.exists(QStringLiteral("sys.wav"));
    pieces.mic = dir.exists(QLatin1String(micMarker));
    if (pieces.segments.isEmpty() && !pieces.loopback) return std::nullopt;
    const QFileInfo first(pieces.segments.value(0, folder.file(QStringLiteral("sys.wav"))));
    const QDateTime born = first.birthTime();
    // Not every file system records a birth time.
    pieces.recordedAt = born.isValid() ? born : first.lastModified();
    return pieces;
}

}  // namespace velto
