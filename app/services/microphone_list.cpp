#include "microphone_list.h"

#include "ffmpeg_path.h"
#include "ffmpeg_run.h"

#include <QStringDecoder>

namespace velto {

QCoro::Task<QStringList> listMicrophones() {
    co_return co_await listMicrophones(ffmpegPath(), platformFfmpegProfile());
}

// The exit code is not looked at: the Windows listing ends in an error by design.
QCoro::Task<QStringList> listMicrophones(QString ffmpeg,
                                         std::shared_ptr<const FfmpegProfile> profile) {
    try {
        const ProcessOutput out = co_await runToExit(ffmpeg, profile->microphoneListArgs());
        const bool onStdout = profile->microphoneListChannel() == QProcess::StandardOutput;
        QStringDecoder utf8(QStringDecoder::Utf8);
        co_return profile->parseMicrophones(
            utf8(onStdout ? out.standardOutput : out.standardError));
    } catch (const FfmpegStartError&) {
        co_return QStringList();
    }
}

}  // namespace velto
