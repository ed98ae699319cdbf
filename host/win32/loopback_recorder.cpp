#include "loopback_recorder.h"

#include "win32_handles.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace velto::host::win32 {

// The start report from the recording thread. Shared by both threads, so a report that comes
// after the main thread stopped waiting lands in memory that is still there, and the thread learns
// that nobody wants its recording any more.
struct LoopbackRecorder::Handshake {
    std::mutex mutex;
    std::condition_variable reported;
    bool done = false;
    bool started = false;
    bool abandoned = false;

    // Called once by the recording thread; false when the main thread has given up waiting.
    bool report(bool ok) {
        const std::lock_guard lock(mutex);
        if (abandoned) return false;
        done = true;
        started = ok;
        reported.notify_all();
        return true;
    }
    // Called by the main thread; false, and the thread's report refused, when none came in time.
    bool waitForStart(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        if (!reported.wait_for(lock, timeout, [this] { return done; })) abandoned = true;
        return done && started;
    }
};

LoopbackRecorder::LoopbackRecorder(SourceFactory makeSource, std::chrono::milliseconds startTimeout,
                                   uint64_t wavSizeFieldMax)
    : makeSource_(std::move(makeSource)),
      startTimeout_(startTimeout),
      wavSizeFieldMax_(wavSizeFieldMax) {}

LoopbackRecorder::~LoopbackRecorder() {
    stop();
}

bool LoopbackRecorder::start(const std::wstring& path) {
    stop();
    stop_.exchange(false);
    paused_.exchange(false);
    auto handshake = std::make_shared<Handshake>();
    thread_ = std::thread(&LoopbackRecorder::record, this, path, handshake);
    if (handshake->waitForStart(startTimeout_)) return true;
    stop();
    return false;
}

void LoopbackRecorder::stop() {
    stop_.exchange(true);
    if (thread_.joinable()) thread_.join();
}

void LoopbackRecorder::record(std::wstring path, std::shared_ptr<Handshake> handshake) {
    const ComApartment com(COINIT_MULTITHREADED);
    std::unique_ptr<SoundSource> source = com.ok() ? makeSource_() : nullptr;
    WavFileWriter writer(wavSizeFieldMax_);
    const bool opened =
        source && source->open() && writer.open(path, source->formatRecord(), source->blockAlign());
    const bool started = opened && source->start();
    if (!handshake->report(started) || !started) {
        // Nobody will use this file: the start failed or came too late.
        if (writer.isOpen()) {
            writer.finish();
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(path), ignored);
        }
        return;
    }
    const SoundSource::Take take = [&](const uint8_t* data, size_t bytes) {
        if (paused_.load()) return;
        if (data) {
            writer.append(reinterpret_cast<const char*>(data), bytes);
        } else {
            writer.appendSilence(bytes);
        }
    };
    while (!stop_.load()) {
        Sleep(10);
        if (!source->drain(take)) break;
    }
    source.reset();
    writer.finish();
}

}  // namespace velto::host::win32
