#include "host/x11/loopback_recorder.h"

#include <utility>

#include <qcoro/qcorosignal.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>

#include "host/x11/loopback_thread.h"

namespace velto::host {
namespace {

constexpr std::chrono::milliseconds kStartTimeout{3000};
constexpr std::chrono::milliseconds kNoTimeout{-1};

}  // namespace

LoopbackRecorder::LoopbackRecorder(uint64_t wavSizeFieldMax, QObject* parent)
    : QObject(parent), wavSizeFieldMax_(wavSizeFieldMax) {}

LoopbackRecorder::~LoopbackRecorder() {
    if (!thread_) return;
    // A stop() still waiting holds the thread too, so it is ended here rather than on release.
    thread_->requestStop();
    thread_->join();
}

QCoro::Task<bool> LoopbackRecorder::start(QString path) {
    co_await stop();
    auto thread = std::make_shared<LoopbackThread>(path, wavSizeFieldMax_);
    thread_ = thread;
    co_await awaitFinished(thread->started(), kStartTimeout);
    if (thread->hasStarted()) co_return true;
    co_await end(thread);
    // The thread may have started recording after the wait gave up; that file is not wanted.
    if (thread->hasStarted()) QFile::remove(path);
    co_return false;
}

void LoopbackRecorder::setPaused(bool paused) {
    if (thread_) thread_->setPaused(paused);
}

QCoro::Task<> LoopbackRecorder::stop() {
    if (thread_) co_await end(thread_);
}

// Overlapping calls may end the same thread; each waits for it, and the first one back forgets it.
QCoro::Task<> LoopbackRecorder::end(std::shared_ptr<LoopbackThread> thread) {
    thread->requestStop();
    co_await awaitFinished(thread->finished(), kNoTimeout);
    thread->join();
    if (thread_ == thread) thread_.reset();
}

template <class T>
QCoro::Task<> LoopbackRecorder::awaitFinished(QFuture<T> future,
                                              std::chrono::milliseconds timeout) {
    if (future.isFinished()) co_return;
    // A child of the recorder: if the recorder goes first, the watcher goes with it and the wait
    // is never resumed, so it cannot reach the recorder again.
    QPointer watcher = new QFutureWatcher<T>(this);
    watcher->setFuture(future);
    QElapsedTimer waited;
    waited.start();
    // Qt's timeouts may come a little early; the wait goes on for what is left.
    while (!future.isFinished()) {
        auto left = timeout;
        if (timeout != kNoTimeout) {
            left = timeout - std::chrono::milliseconds(waited.elapsed());
            if (left <= std::chrono::milliseconds::zero()) break;
        }
        co_await qCoro(watcher.data(), &QFutureWatcherBase::finished, left);
    }
    watcher->deleteLater();
}

}  // namespace velto::host
