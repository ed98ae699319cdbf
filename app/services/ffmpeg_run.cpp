/*
 * Runs a program inside a coroutine and returns its exit code, both outputs and whether it was
 * killed for silence. runFfmpeg() adds the common options and hands over to runToExit(), which
 * launches the process, arms the quiet timer and waits for the end.
 */
#include "ffmpeg_run.h"

#include "process_launch.h"

#include <QCoroSignal>
#include <QProcess>
#include <QTimer>

namespace velto {
namespace {

// Every piece of output starts the quiet time anew; once it runs out the program is killed.
void killWhenQuiet(QProcess& process, QTimer& quiet, bool& stalled) {
    quiet.setSingleShot(true);
    // start() on a running timer restarts it, which is how output pushes the kill back.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &quiet,
                     qOverload<>(&QTimer::start));
    QObject::connect(&process, &QProcess::readyReadStandardError, &quiet,
                     qOverload<>(&QTimer::start));
    // The references stay valid because process and stalled are locals of runToExit(), which
    // outlive the timer.
    QObject::connect(&quiet, &QTimer::timeout, &process, [&process, &stalled] {
        stalled = true;
        process.kill();
    });
    quiet.start();
}

}  // namespace

QCoro::Task<ProcessOutput> runToExit(QString program, QStringList args,
                                     std::chrono::milliseconds quietLimit) {
    QProcess process;
    // A program that asks for input gets end of file instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    const bool launched = co_await launchProcess(process, program, args);
    if (!launched)
        throw FfmpegStartError(QStringLiteral("cannot start %1: %2")
                                   .arg(program, process.errorString())
                                   .toStdString());
    QTimer quiet;
    quiet.setInterval(quietLimit);
    bool stalled = false;
    killWhenQuiet(process, quiet, stalled);
    // The program may already have ended during the launch; its finished() would not come again
    // and the wait would never end.
    if (process.state() != QProcess::NotRunning) co_await qCoro(&process, &QProcess::finished);
    co_return ProcessOutput{process.exitCode(), process.readAllStandardOutput(),
                            process.readAllStandardError(), stalled};
}

QCoro::Task<ProcessOutput> runFfmpeg(QString program, QStringList args,
                                     std::chrono::milliseconds quietLimit) {
    args.prepend(QStringLiteral("-y"));
    args.prepend(QStringLiteral("-hide_banner"));
    co_return co_await runToExit(std::move(program), std::move(args), quietLimit);
}

}  // namespace velto
