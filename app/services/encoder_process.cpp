#include "encoder_process.h"

#include "child_lifetime.h"

#include "process_launch.h"

#include <QCoroSignal>
#include <QRegularExpression>

namespace velto {
namespace {

// A progress report whose frame count does not begin with 0.
bool reportsFrame(const QString& text) {
    static const QRegularExpression frame(QStringLiteral(R"(frame=\s*[1-9])"));
    return frame.match(text).hasMatch();
}

constexpr qsizetype recentKept = 32;

}  // namespace

EncoderProcess::EncoderProcess() {
    process_.setStandardOutputFile(QProcess::nullDevice());
    connect(&process_, &QProcess::readyReadStandardError, this, &EncoderProcess::readError);
    connect(&process_, &QProcess::finished, this, &EncoderProcess::onFinished);
}

// An encoder still running when its owner goes away is not left behind.
EncoderProcess::~EncoderProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(1000);
}

QCoro::Task<bool> EncoderProcess::start(QString program, QStringList args) {
    endWithParent(process_);
    co_return co_await launchProcess(process_, std::move(program), std::move(args));
}

// An encoder waiting on an input that never delivers (a sound server that does not answer, a
// display that does not serve) would otherwise hold the start forever.
QCoro::Task<bool> EncoderProcess::firstFrame(std::chrono::milliseconds limit) {
    if (!decision_) co_await qCoro(this, &EncoderProcess::decided, limit);
    if (!decision_) {
        stalled_ = true;
        decide(false);
        process_.kill();
        co_await waitForExit(std::chrono::milliseconds(-1));
    }
    co_return *decision_;
}

// Errors in writing are ignored: an encoder that closed its input is ended by the kill.
QCoro::Task<> EncoderProcess::quit(std::chrono::milliseconds timeout) {
    if (exited_ || process_.state() == QProcess::NotRunning) co_return;
    process_.write("q", 1);
    co_await waitForExit(timeout);
    if (exited_) co_return;
    process_.kill();
    co_await waitForExit(std::chrono::milliseconds(-1));
}

QCoro::Task<> EncoderProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (!exited_) co_await qCoro(this, &EncoderProcess::exited, timeout);
}

void EncoderProcess::readError() {
    const QString chunk = utf8_(process_.readAllStandardError());
    diagnostics_.append(chunk);
    if (decision_) return;
    recent_ = recent_.right(recentKept) + chunk;
    if (reportsFrame(recent_)) decide(true);
}

void EncoderProcess::onFinished() {
    readError();
    exited_ = true;
    if (!decision_) decide(false);
    emit exited();
}

void EncoderProcess::decide(bool started) {
    decision_ = started;
    emit decided();
}

}  // namespace velto
