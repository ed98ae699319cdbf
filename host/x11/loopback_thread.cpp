#include "host/x11/loopback_thread.h"

#include <system_error>
#include <utility>

#include <QPromise>

namespace velto::host {

LoopbackThread::LoopbackThread(const QString& path, uint64_t wavSizeFieldMax)
    : loop_(pa_mainloop_new()) {
    QPromise<bool> started;
    QPromise<void> finished;
    started_ = started.future();
    finished_ = finished.future();
    started.start();
    finished.start();
    auto body = [this, path, wavSizeFieldMax, started = std::move(started),
                 finished = std::move(finished)]() mutable {
        run(path, wavSizeFieldMax, started);
        finished.finish();
    };
    try {
        thread_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        // The promises went away with the body, which cancels and finishes both reports.
    }
}

LoopbackThread::~LoopbackThread() {
    requestStop();
    join();
    if (loop_) pa_mainloop_free(loop_);
}

void LoopbackThread::run(const QString& path, uint64_t wavSizeFieldMax, QPromise<bool>& started) {
    if (!loop_) {
        started.addResult(false);
        started.finish();
        return;
    }
    LoopbackCapture capture(loop_, control_, wavSizeFieldMax);
    capture.run(path, started);
}

void LoopbackThread::requestStop() {
    control_.stop.exchange(true);
    if (loop_) pa_mainloop_wakeup(loop_);
}

// The thread is woken so that it counts time in the new pause state from now on.
void LoopbackThread::setPaused(bool paused) {
    control_.paused.exchange(paused);
    if (loop_) pa_mainloop_wakeup(loop_);
}

void LoopbackThread::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace velto::host
