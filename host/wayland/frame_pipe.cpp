#include "frame_pipe.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::host {
namespace {

// A reader that went away makes a write fail with EPIPE instead of ending the program.
void ignoreBrokenPipesOnThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

std::unique_ptr<FramePipe> FramePipe::create(const std::string& parent, Source source, int32_t w,
                                             int32_t h, int fps) {
    if (w <= 0 || h <= 0 || fps <= 0) return nullptr;
    std::vector<char> folder(parent.begin(), parent.end());
    const std::string suffix = "/velto-cast-XXXXXX";
    folder.insert(folder.end(), suffix.begin(), suffix.end());
    folder.push_back('\0');
    if (!mkdtemp(folder.data())) return nullptr;
    const std::string dir(folder.data());
    if (mkfifo((dir + "/frames").c_str(), 0600) != 0) {
        rmdir(dir.c_str());
        return nullptr;
    }
    return std::unique_ptr<FramePipe>(new FramePipe(dir, std::move(source), w, h, fps));
}

FramePipe::FramePipe(std::string folder, Source source, int32_t w, int32_t h, int fps)
    : folder_(std::move(folder)),
      path_(folder_ + "/frames"),
      source_(std::move(source)),
      w_(w),
      h_(h),
      fps_(fps),
      thread_([this] { run(); }) {}

FramePipe::~FramePipe() {
    stop_ = true;
    thread_.join();
    unlink(path_.c_str());
    unlink((folder_ + "/next").c_str());
    rmdir(folder_.c_str());
}

// Opening for writing without blocking fails until a reader has the pipe open. Once one has, a
// fresh pipe takes the name: a later reader can never join this one and read the rest of a
// picture its reader left behind.
void FramePipe::run() {
    ignoreBrokenPipesOnThisThread();
    const std::string next = folder_ + "/next";
    while (!stop_) {
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (mkfifo(next.c_str(), 0600) == 0) rename(next.c_str(), path_.c_str());
        feed(fd);
        close(fd);
    }
}

// After a stall (an encoder busy for a moment) the pictures missed are caught up, so that the
// video keeps the clock's time; a stall of over a second is given up instead of flooding.
void FramePipe::feed(int fd) {
    const auto period = std::chrono::nanoseconds(1'000'000'000 / fps_);
    auto next = Clock::now();
    std::shared_ptr<const CastFrame> frame;
    while (!stop_) {
        if (auto newest = source_(); newest && newest->w == w_ && newest->h == h_)
            frame = std::move(newest);
        if (frame && !writeAll(fd, frame->pixels.data(), frame->pixels.size())) return;
        next += period;
        const auto now = Clock::now();
        if (now - next > std::chrono::seconds(1)) next = now;
        if (!readerStays(fd, next)) return;
    }
}

// Waits until `until`; false as soon as the reader has closed its end. The pipe is then given up
// at once, so that the next reader gets a fresh one and never the rest of a picture.
bool FramePipe::readerStays(int fd, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || stop_) return true;
        pollfd p{fd, 0, 0};
        if (poll(&p, 1, int(left.count())) > 0 && (p.revents & (POLLERR | POLLHUP))) return false;
    }
}

bool FramePipe::writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        if (stop_) return false;
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 100) > 0 && (p.revents & (POLLERR | POLLHUP))) return false;
    }
    return true;
}

}  // namespace velto::host
