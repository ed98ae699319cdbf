#pragma once

#include "host/wav_file_writer.h"
#include "sound_source.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace velto::host::win32 {

// Records what the computer plays into a WAV file, on a thread of its own, while the app records
// the screen. Used from the main thread; at most one recording thread exists, and every call
// that ends a recording waits until its file is complete.
class LoopbackRecorder {
public:
    using SourceFactory = std::function<std::unique_ptr<SoundSource>()>;

    // Tests give their own source, a shorter start timeout and a lower WAV size limit.
    explicit LoopbackRecorder(
        SourceFactory makeSource,
        std::chrono::milliseconds startTimeout = std::chrono::milliseconds(3000),
        uint64_t wavSizeFieldMax = WavFileWriter::kSizeFieldMax);
    // Ends a running recording; its file is complete when this returns.
    ~LoopbackRecorder();
    LoopbackRecorder(const LoopbackRecorder&) = delete;
    LoopbackRecorder& operator=(const LoopbackRecorder&) = delete;

    // Ends any running recording, then records into path. True when sound is being recorded;
    // false, with no file left at path, when the source or the file cannot be opened or the
    // thread does not report in time.
    bool start(const std::wstring& path);
    // While paused, what plays is dropped rather than written, so the file has no gap.
    void setPaused(bool paused) { paused_.exchange(paused); }
    // Ends the recording and waits until its file is complete; at once when nothing records.
    void stop();

private:
    struct Handshake;

    void record(std::wstring path, std::shared_ptr<Handshake> handshake);

    const SourceFactory makeSource_;
    const std::chrono::milliseconds startTimeout_;
    const uint64_t wavSizeFieldMax_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
};

}  // namespace velto::host::win32
