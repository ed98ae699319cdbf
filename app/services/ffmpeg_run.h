#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace velto {

// The encoder could not be started (missing, not executable).
class FfmpegStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProcessOutput {
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
    bool stalled = false;  // killed after printing nothing for the quiet limit
};

// The encoder prints its progress about twice a second while it works: a run silent for this
// long is stuck, not busy.
inline constexpr std::chrono::milliseconds ffmpegQuietLimit{60000};

// Runs a program to its exit and collects what it printed; a program that prints nothing for
// `quietLimit` is killed (stalled). Throws FfmpegStartError when it cannot be started.
QCoro::Task<ProcessOutput> runToExit(QString program, QStringList args,
                                     std::chrono::milliseconds quietLimit);

// One run of the encoder: "-hide_banner", "-y", then the given arguments.
QCoro::Task<ProcessOutput> runFfmpeg(QString program, QStringList args,
                                     std::chrono::milliseconds quietLimit = ffmpegQuietLimit);

}  // namespace velto
