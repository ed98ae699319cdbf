#include "ffmpeg_run.h"

#include "process_launch.h"

#include <QCoroSignal>
#include <QProcess>

namespace velto {

QCoro::Task<ProcessOutput> runToExit(QString program, QStringList args) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    const bool launched = co_await launchProcess(process, program, args);
    if (!launched)
        throw FfmpegStartError(QStringLiteral("cannot start %1: %2")
                                   .arg(program, process.errorString())
                                   .toStdString());
    if (process.state() != QProcess::NotRunning) co_await qCoro(&process, &QProcess::finished);
    co_return ProcessOutput{process.exitCode(), process.readAllStandardOutput(),
                            process.readAllStandardError()};
}

QCoro::Task<ProcessOutput> runFfmpeg(QString program, QStringList args) {
    args.prepend(QStringLiteral("-y"));
    args.prepend(QStringLiteral("-hide_banner"));
    co_return co_await runToExit(std::move(program), std::move(args));
}

}  // namespace velto
