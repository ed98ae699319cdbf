#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QObject>
#include <QString>

#include "host/wav_file_writer.h"

namespace velto::host {

class LoopbackThread;

// Records what the computer plays (the mix of the default playback device) into a WAV file, on
// a thread of its own, while the app records the screen. One per process, used from the UI
// thread. Every wait is a coroutine step, so the event loop keeps running while it lasts. If the
// recorder is destroyed while a call waits, that call is never resumed.
class LoopbackRecorder : public QObject {
    Q_OBJECT

public:
    // wavSizeFieldMax bounds the RIFF size of the files; tests lower it.
    explicit LoopbackRecorder(uint64_t wavSizeFieldMax = WavFileWriter::kSizeFieldMax,
                              QObject* parent = nullptr);
    // Ends a running recording and waits until its file is complete.
    ~LoopbackRecorder() override;

    // Ends a running recording (its file completed), then records into path. True when sound is
    // being recorded; on false no file was created.
    QCoro::Task<bool> start(QString path);
    // While paused, what plays is dropped rather than written, so the file has no gap.
    void setPaused(bool paused);
    // Ends the recording; completes once the file is complete. At once when nothing records.
    QCoro::Task<> stop();

private:
    QCoro::Task<> end(std::shared_ptr<LoopbackThread> thread);
    template <class T>
    QCoro::Task<> awaitFinished(QFuture<T> future, std::chrono::milliseconds timeout);

    const uint64_t wavSizeFieldMax_;
    std::shared_ptr<LoopbackThread> thread_;
};

}  // namespace velto::host
