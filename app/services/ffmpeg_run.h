#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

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
};

// Runs a program to its exit, with no time limit, and collects what it printed. Throws
// FfmpegStartError when it cannot be started.
QCoro::Task<ProcessOutput> runToExit(QString program, QStringList args);

// One run of the encoder: "-hide_banner", "-y", then the given arguments.
QCoro::Task<ProcessOutput> runFfmpeg(QString program, QStringList args);

}  // namespace velto
