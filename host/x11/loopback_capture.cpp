#include "host/x11/loopback_capture.h"

#include <algorithm>
#include <cstring>

#include <pulse/rtclock.h>

#include <QFile>

#include "host/x11/pulse_wave_format.h"

namespace velto::host {
namespace {

// The capture stream hands over what it captured about every 10 ms.
constexpr pa_usec_t kCaptureFragment = 10'000;
// Silence queued ahead on the keep-alive stream.
constexpr pa_usec_t kKeepAliveBuffer = 200'000;

bool isReadyOrFailed(pa_stream* stream) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

}  // namespace

void LoopbackCapture::StreamRelease::operator()(pa_stream* stream) const {
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

LoopbackCapture::LoopbackCapture(pa_mainloop* loop, const LoopbackControl& control,
                                 uint64_t wavSizeFieldMax)
    : control_(control), client_(loop, control.stop), writer_(wavSizeFieldMax) {}

void LoopbackCapture::run(const QString& path, QPromise<bool>& started) {
    const bool recording = setUp(path);
    if (!recording && writer_.isOpen()) {
        writer_.finish();
        QFile::remove(path);
    }
    started.addResult(recording);
    started.finish();
    if (recording) record();
    writer_.finish();
}

bool LoopbackCapture::setUp(const QString& path) {
    if (!client_.connect()) return false;
    const auto monitor = client_.defaultSinkMonitor();
    if (!monitor) return false;
    const auto samples = recordableSamples(monitor->samples);
    const auto format = samples ? waveFormatFor(*samples, monitor->map) : std::nullopt;
    if (!format || !openCapture(*monitor, *samples)) return false;
    samples_ = *samples;
    openKeepAlive(*monitor, *samples);
    const QByteArray record = format->extensibleRecord();
    writing_ = writer_.open(path.toStdU16String(),
                            std::string_view(record.constData(), size_t(record.size())),
                            format->blockAlign());
    return writing_ && startCapture();
}

bool LoopbackCapture::openCapture(const PulseMonitor& monitor, const pa_sample_spec& samples) {
    capture_.reset(pa_stream_new(client_.context(), "System sound", &samples, &monitor.map));
    if (!capture_) return false;
    pa_stream_set_read_callback(capture_.get(), onCaptured, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kCaptureFragment, &samples));
    // Corked until the file is ready. Never moved: if the sink goes away the recording ends
    // instead of going on from whatever source the server would fall back to.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(capture_.get(), monitor.sourceName.c_str(), &attr, flags) < 0) {
        return false;
    }
    return client_.waitUntil([this] { return isReadyOrFailed(capture_.get()); }) &&
           pa_stream_get_state(capture_.get()) == PA_STREAM_READY;
}

// Optional: without it the recording goes on, but may miss the stretches in which nothing plays.
void LoopbackCapture::openKeepAlive(const PulseMonitor& monitor, const pa_sample_spec& samples) {
    keepAlive_.reset(
        pa_stream_new(client_.context(), "Keep-alive silence", &samples, &monitor.map));
    if (!keepAlive_) return;
    pa_stream_set_write_callback(keepAlive_.get(), onSilenceWanted, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kKeepAliveBuffer, &samples));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(keepAlive_.get(), monitor.sinkName.c_str(), &attr,
                                   PA_STREAM_DONT_MOVE, nullptr, nullptr) < 0) {
        keepAlive_.reset();
    }
}

bool LoopbackCapture::startCapture() {
    struct Reply {
        bool replied = false;
        bool success = false;
    } reply;
    auto onCorked = [](pa_stream*, int success, void* data) {
        auto* r = static_cast<Reply*>(data);
        r->success = success != 0;
        r->replied = true;
    };
    countedAt_ = pa_rtclock_now();
    pa_operation* op = pa_stream_cork(capture_.get(), 0, onCorked, &reply);
    if (!op) return false;
    const bool replied = client_.waitUntil([&reply] { return reply.replied; });
    if (!replied) pa_operation_cancel(op);
    pa_operation_unref(op);
    return replied && reply.success;
}

// The loop wakes for every change of the pause flag, so the uncaptured time is counted in the
// right pause state.
void LoopbackCapture::record() {
    const auto untilDelivered = [this] {
        if (!delivered_) writeUncapturedTime();
        return delivered_ || ended();
    };
    client_.waitUntil(untilDelivered, kCaptureFragment);
    client_.waitUntil([this] { return ended(); });
    if (!delivered_) writeUncapturedTime();
}

bool LoopbackCapture::ended() const {
    return !writing_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(capture_.get()));
}

void LoopbackCapture::writeUncapturedTime() {
    const pa_usec_t now = pa_rtclock_now();
    if (!pausedAtCount_) uncaptured_ += now - countedAt_;
    countedAt_ = now;
    pausedAtCount_ = control_.paused.load();
    const size_t due = pa_usec_to_bytes(uncaptured_, &samples_);
    if (writing_ && due > uncapturedWritten_) {
        writing_ = writer_.appendSilence(due - uncapturedWritten_);
        uncapturedWritten_ = due;
    }
}

void LoopbackCapture::onCaptured(pa_stream*, size_t, void* self) {
    static_cast<LoopbackCapture*>(self)->takeCaptured();
}

// Paused or not, everything captured is taken from the stream: while paused it is dropped, so
// the file joins the sound before and after the pause without a gap.
void LoopbackCapture::takeCaptured() {
    const void* data = nullptr;
    size_t size = 0;
    while (writing_ && pa_stream_peek(capture_.get(), &data, &size) == 0 && size > 0) {
        if (!delivered_) {
            writeUncapturedTime();
            delivered_ = true;
        }
        if (writing_ && !control_.paused.load()) {
            const auto* bytes = static_cast<const char*>(data);
            // A hole in the stream is a stretch the server had no sound for: silence.
            writing_ = bytes ? writer_.append(bytes, size) : writer_.appendSilence(size);
        }
        pa_stream_drop(capture_.get());
    }
}

void LoopbackCapture::onSilenceWanted(pa_stream* stream, size_t size, void*) {
    while (size > 0) {
        void* buffer = nullptr;
        size_t chunk = size;
        if (pa_stream_begin_write(stream, &buffer, &chunk) < 0 || !buffer || chunk == 0) return;
        chunk = std::min(chunk, size);
        std::memset(buffer, 0, chunk);
        if (pa_stream_write(stream, buffer, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        size -= chunk;
    }
}

}  // namespace velto::host
