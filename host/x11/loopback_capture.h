#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <QPromise>
#include <QString>

#include "host/wav_file_writer.h"
#include "host/x11/pulse_client.h"

namespace velto::host {

// Flags the UI thread sets for one recording thread, which reads them as it records.
struct LoopbackControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
};

// The work of the recording thread: records the mix of the default sink, read from its monitor
// source in the source's own sample format, into a WAV file. A silent playback stream on the same
// sink keeps the monitor delivering while nothing else plays, so quiet stretches are recorded as
// zero samples instead of being left out.
//
// A sink that was idle may have rendered far ahead (a null sink keeps up to 2 s ready) and only
// feeds its monitor again once that stretch has played; the stretch was rendered before the
// recording began, so nothing of it can be captured. The time until the first data comes, less
// the paused time, is written as silence as it passes, which keeps the file in step with the clock.
class LoopbackCapture {
public:
    LoopbackCapture(pa_mainloop* loop, const LoopbackControl& control, uint64_t wavSizeFieldMax);
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    // Sets up the streams and the file at path, reports through `started` whether sound is being
    // recorded, then records until stop is set, the server goes away or the file is full. The
    // file is complete on return; when the start failed, none was created.
    void run(const QString& path, QPromise<bool>& started);

private:
    struct StreamRelease {
        void operator()(pa_stream* stream) const;
    };
    using Stream = std::unique_ptr<pa_stream, StreamRelease>;

    bool setUp(const QString& path);
    bool openCapture(const PulseMonitor& monitor, const pa_sample_spec& samples);
    void openKeepAlive(const PulseMonitor& monitor, const pa_sample_spec& samples);
    bool startCapture();
    void record();
    bool ended() const;
    void writeUncapturedTime();
    void takeCaptured();
    static void onCaptured(pa_stream* stream, size_t size, void* self);
    static void onSilenceWanted(pa_stream* stream, size_t size, void* unused);

    const LoopbackControl& control_;
    PulseClient client_;
    Stream capture_;
    Stream keepAlive_;
    WavFileWriter writer_;
    pa_sample_spec samples_{};
    bool writing_ = false;
    // Until the first data comes: the time not paused since the capture started, the silence
    // written for it, and when and in which pause state the time was last counted.
    bool delivered_ = false;
    pa_usec_t uncaptured_ = 0;
    size_t uncapturedWritten_ = 0;
    pa_usec_t countedAt_ = 0;
    bool pausedAtCount_ = false;
};

}  // namespace velto::host
