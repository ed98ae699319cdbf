/*
 * Runs the encoder's device listing as a child process and passes its decoded text to the profile,
 * which extracts the names. A stalled run and a program that cannot start both end as an empty
 * list, so callers cannot tell them from a machine without microphones.
 */
#include "microphone_list.h"

#include "ffmpeg_path.h"
#include "ffmpeg_run.h"

#include <QStringDecoder>

namespace velto {
namespace {

constexpr std::chrono::milliseconds listingLimit{10000};

}  // namespace

QCoro::Task<QStringList> listMicrophones() {
    co_return co_await listMicrophones(ffmpegPath(), platformFfmpegProfile(), listingLimit);
}

// The exit code is not looked at: the Windows listing ends in an error by design.
QCoro::Task<QStringList> listMicrophones(QString ffmpeg,
                                         std::shared_ptr<const FfmpegProfile> profile,
                                         std::chrono::milliseconds limit) {
    try {
        const ProcessOutput out = co_await runToExit(ffmpeg, profile->microphoneListArgs(), limit);
        if (out.stalled) co_return QStringList();
        // The profile says which stream carries the listing; the other one is ignored.
        const bool onStdout = profile->microphoneListChannel() == QProcess::StandardOutput;
        QStringDecoder utf8(QStringDecoder::Utf8);
        co_return profile->parseMicrophones(
            utf8(onStdout ? out.standardOutput : out.standardError));
    } catch (const FfmpegStartError&) {
        co_return QStringList();
    }
}

}  // namespace velto
