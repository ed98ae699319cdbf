#include "recording_assembly.h"

#include "assembly_args.h"
#include "capture_item.h"
#include "ffmpeg_run.h"
#include "file_move.h"
#include "folder_claim.h"
#include "library.h"
#include "settings/data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {
namespace {

using namespace std::chrono_literals;

qint64 sizeOf(const QString& file) {
    const QFileInfo info(file);
    return info.isFile() ? info.size() : -1;
}

void writeUtf8(const QString& file, const QString& text) {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

}  // namespace

RecordingAssembly::RecordingAssembly(QString ffmpeg, RecordingPieces pieces)
    : ffmpeg_(std::move(ffmpeg)), pieces_(std::move(pieces)) {}

QCoro::Task<QString> RecordingAssembly::run() {
    const QStringList kept = keptSegments();
    if (kept.isEmpty()) co_return QString();
    const QString input = co_await inputVideo(kept);
    if (input.isEmpty()) co_return QString();
    const QString draft = pieces_.folder.file(QStringLiteral("video.mp4"));
    const ProcessOutput made =
        co_await runFfmpeg(ffmpeg_, finalArgs(input, usableSound(), pieces_.mic, draft));
    // A stalled run was killed part-way: its file is cut off, never a video to keep.
    if (made.stalled || sizeOf(draft) < videoMinBytes) co_return QString();
    // Copies of the program on other displays save into the same folder: the name is chosen
    // and taken one copy at a time, so that two videos stopped in the same second never both
    // claim it (the second would fail to move into a taken name).
    QDir().mkpath(dataDir());
    const std::unique_ptr<QLockFile> naming =
        co_await waitForLock(QDir(dataDir()).filePath(QStringLiteral("naming.lock")), 10s);
    const QString output = co_await Library::instance().newVideoFile(pieces_.recordedAt);
    co_await makeThumbnail(draft, output);
    const bool moved = co_await moveFileWhole(draft, output);
    if (!moved) co_return QString();
    pieces_.folder.remove();
    co_return output;
}

bool RecordingAssembly::hasMaterial() const {
    return !keptSegments().isEmpty() || !usableSound().isEmpty();
}

QStringList RecordingAssembly::keptSegments() const {
    QStringList kept;
    for (const QString& s : pieces_.segments)
        if (sizeOf(s) > segmentMinBytes) kept += s;
    return kept;
}

QString RecordingAssembly::usableSound() const {
    const QString sound = pieces_.folder.file(QStringLiteral("sys.wav"));
    return pieces_.loopback && sizeOf(sound) > soundMinBytes ? sound : QString();
}

// A failed join leaves "joined.mp4" missing or broken; the final run then writes no usable file.
// None when the join stalled.
QCoro::Task<QString> RecordingAssembly::inputVideo(QStringList kept) {
    if (kept.size() == 1) co_return kept.first();
    const QString list = pieces_.folder.file(QStringLiteral("list.txt"));
    const QString joined = pieces_.folder.file(QStringLiteral("joined.mp4"));
    writeUtf8(list, concatList(kept));
    const ProcessOutput made = co_await runFfmpeg(ffmpeg_, joinArgs(list, joined));
    co_return made.stalled ? QString() : joined;
}

// Whether the thumbnail was made is not looked at: the gallery shows the video without one. One
// cut off by a stalled run is removed.
QCoro::Task<> RecordingAssembly::makeThumbnail(QString video, QString named) {
    const QString thumb = Capture(named, QDateTime::currentDateTime()).thumb();
    QDir().mkpath(QFileInfo(thumb).absolutePath());
    const ProcessOutput made = co_await runFfmpeg(ffmpeg_, thumbnailArgs(video, thumb));
    if (made.stalled) QFile::remove(thumb);
}

}  // namespace velto
