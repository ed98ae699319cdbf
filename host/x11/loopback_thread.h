#pragma once

#include <cstdint>
#include <thread>

#include <pulse/mainloop.h>
#include <QFuture>
#include <QPromise>
#include <QString>

#include "host/x11/loopback_capture.h"

namespace velto::host {

// One recording thread and what it shares with the UI thread: the flags, the main loop that the
// UI thread wakes when it sets stop, and two reports: whether recording started, and that the
// file is complete and the thread is about to end. The reports are futures, so a thread that
// reports after the UI thread has stopped waiting only touches their shared state.
class LoopbackThread {
public:
    // Starts the thread, recording into path.
    LoopbackThread(const QString& path, uint64_t wavSizeFieldMax);
    // Stops and joins the thread if that has not been done.
    ~LoopbackThread();
    LoopbackThread(const LoopbackThread&) = delete;
    LoopbackThread& operator=(const LoopbackThread&) = delete;

    // Holds true once sound is being recorded, false when the start failed.
    QFuture<bool> started() const { return started_; }
    bool hasStarted() const { return started_.isResultReadyAt(0) && started_.resultAt(0); }
    QFuture<void> finished() const { return finished_; }

    void requestStop();
    void setPaused(bool paused);
    // Blocks until the thread has ended; after finished() that is at once. Safe to repeat.
    void join();

private:
    void run(const QString& path, uint64_t wavSizeFieldMax, QPromise<bool>& started);

    LoopbackControl control_;
    pa_mainloop* loop_;
    QFuture<bool> started_;
    QFuture<void> finished_;
    std::thread thread_;
};

}  // namespace velto::host
