#include "process_launch.h"

#include <coroutine>

namespace velto {
namespace {

// Resumes once the process has left the Starting state. stateChanged carries a private-signal
// tag that QCoro's signal awaiter would bind as a null reference, so the awaiter is written out.
// The resumption is queued: the awaiting coroutine may end and destroy the process, which must
// not happen inside the process's own signal.
class LeftStarting {
public:
    explicit LeftStarting(QProcess& process) : process_(process) {}

    bool await_ready() const { return process_.state() != QProcess::Starting; }
    void await_suspend(std::coroutine_handle<> waiter) {
        connection_ = QObject::connect(&process_, &QProcess::stateChanged, &process_,
                                       [this, waiter](QProcess::ProcessState state) {
                                           if (state == QProcess::Starting) return;
                                           QObject::disconnect(connection_);
                                           QMetaObject::invokeMethod(
                                               &process_, [waiter] { waiter.resume(); },
                                               Qt::QueuedConnection);
                                       });
    }
    void await_resume() const {}

private:
    QProcess& process_;
    QMetaObject::Connection connection_;
};

}  // namespace

QCoro::Task<bool> launchProcess(QProcess& process, QString program, QStringList args) {
    process.start(program, args);
    co_await LeftStarting(process);
    // A program that ran may already have exited when this resumes.
    co_return process.error() != QProcess::FailedToStart;
}

}  // namespace velto
