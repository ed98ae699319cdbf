#pragma once

#include "pipewire_frames.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace velto::host {

// A named pipe that an encoder reads raw pictures from (ffmpeg's "-f rawvideo -pix_fmt bgr0"):
// a thread of its own writes the newest picture `fps` times a second, the last one again when no
// newer came, so that the video's time runs with the clock. Each reader that opens the pipe gets
// whole pictures from its start until it closes its end; then the pipe waits for the next one
// (the next segment's encoder). Pictures of another size than w × h are left out.
class FramePipe {
public:
    using Source = std::function<std::shared_ptr<const CastFrame>()>;

    // The pipe lives in a folder of its own, readable by the user alone, under `parent`; none
    // when it cannot be made.
    static std::unique_ptr<FramePipe> create(const std::string& parent, Source source, int32_t w,
                                             int32_t h, int fps = 30);
    // Stops the writer and removes the pipe and its folder.
    ~FramePipe();
    FramePipe(const FramePipe&) = delete;
    FramePipe& operator=(const FramePipe&) = delete;

    const std::string& path() const { return path_; }

private:
    FramePipe(std::string folder, Source source, int32_t w, int32_t h, int fps);
    void run();
    using Clock = std::chrono::steady_clock;

    void feed(int fd);
    bool readerStays(int fd, Clock::time_point until);
    bool writeAll(int fd, const uint8_t* data, size_t size);

    std::string folder_;
    std::string path_;
    Source source_;
    int32_t w_;
    int32_t h_;
    int fps_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace velto::host
