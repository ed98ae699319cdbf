// Times the X11 screen capture against one memcpy of the same frame. Starts its own Xvfb for
// 1920×1080 and 3840×2160 (free display numbers chosen by the server); without Xvfb it measures
// the display in $DISPLAY once.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/x11/screen_capture.h"
#include "host/x11/screen_grabber.h"
#include "host/x11/xcb_display.h"

namespace {

using velto::host::DesktopRect;
using velto::host::ScreenCapture;
using velto::host::ScreenGrabber;
using velto::host::XcbDisplay;

// An Xvfb of one size, stopped when it goes.
class Xvfb {
public:
    // The server writes its display number and a newline to the pipe once it has chosen one, so
    // the read loop below both learns the name and waits for start-up. Returns nullopt when the
    // pipe, the spawn or that answer fails.
    static std::optional<Xvfb> start(int w, int h) {
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "x24";
        std::vector<std::string> args{
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"};
        // argv holds pointers into the strings of args, so args must be complete before this loop
        // and stay unchanged until the spawn.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool spawned =
            posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) == 0;
        // The child holds its own copy of the write end. Were this one left open, the read below
        // would wait forever if the server quit without writing a number.
        close(fds[1]);
        std::string number;
        char c = 0;
        while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!spawned) return std::nullopt;
        if (number.empty()) {
            // The pipe closed without a number, so the child is stopped and reaped here; no Xvfb
            // object exists yet to do it.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        return Xvfb(pid, ":" + number);
    }
    // Sets the source's pid to 0, which its destructor skips. Without that, the temporary moved
    // into the optional by start() would stop the server on its way out.
    Xvfb(Xvfb&& o) noexcept : pid_(std::exchange(o.pid_, 0)), name_(std::move(o.name_)) {}
    ~Xvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Blocks until the server has exited, so main starts the next size only after the previous
        // server is gone.
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    Xvfb(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    pid_t pid_;
    std::string name_;
};

struct Timing {
    double median = 0;
    double best = 0;
};

// Times each run on its own and sorts the results; runs must be at least 1. For an even count the
// median is the upper of the two middle values: 40 runs give index 20, the 21st smallest.
Timing measure(int runs, const std::function<void()>& work) {
    work();  // warm-up: segment attached, code and caches hot
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// Some windows, so that the window list has work to do.
void populate(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    for (int i = 0; i < 12; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t colour = 0x102030u * uint32_t(i + 1);
        // Each window is shifted 60 right and 40 down from the last, so they overlap without
        // hiding one another. The twelfth starts at 660, 440 and ends at 1060, 740, inside both
        // screen sizes.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, display.root(), int16_t(60 * i),
                          int16_t(40 * i), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          display.screen()->root_visual, XCB_CW_BACK_PIXEL, &colour);
        xcb_map_window(c, w);
    }
    // Requests are buffered and handled in order, so waiting for any reply ensures that the
    // windows exist before timing starts. The reply itself is of no interest.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void print(const char* what, const Timing& t, double memcpyMs) {
    std::printf("  %-44s median %8.2f ms  best %8.2f ms  (%.1f× memcpy)\n", what, t.median, t.best,
                t.median / memcpyMs);
}

// A null name makes the connection use $DISPLAY. The memcpy median taken first is the unit for
// every later ratio.
void run(const char* displayName) {
    XcbDisplay display(displayName);
    if (!display.ok()) {
        std::printf("%s: cannot connect\n", displayName ? displayName : "$DISPLAY");
        return;
    }
    populate(display);
    const DesktopRect screen{0, 0, display.screen()->width_in_pixels,
                             display.screen()->height_in_pixels};
    const size_t bytes = size_t(screen.w) * size_t(screen.h) * 4;
    // 1920×1080 takes 8,294,400 bytes and gets 40 runs; 3840×2160 takes 33,177,600, above the
    // limit of 16,777,216, and gets 20.
    const int runs = bytes > (16u << 20) ? 20 : 40;
    std::printf("%dx%d (%.1f MB per frame), %d runs\n", screen.w, screen.h, double(bytes) / 1e6,
                runs);

    // Filling both buffers touches all their pages, so the copy is not charged for first-time page
    // faults.
    std::vector<uint8_t> source(bytes, 1), target(bytes, 2);
    const Timing copy = measure(runs, [&] { std::memcpy(target.data(), source.data(), bytes); });
    print("memcpy into a reused buffer", copy, copy.median);

    ScreenGrabber grabber(display);
    print(grabber.usesSharedMemory() ? "grab into a reused buffer (MIT-SHM)"
                                     : "grab into a reused buffer (GetImage)",
          measure(runs, [&] { grabber.grabInto(screen, target.data()); }), copy.median);
    print("grab into a new reply buffer", measure(runs, [&] { grabber.grab(screen); }),
          copy.median);
    // The app keeps its shots, so the next reply buffer lands on pages never touched before.
    std::vector<QByteArray> kept;
    // Eight runs and the warm-up keep nine shots at once, about 299 MB at 3840×2160, hence the
    // small fixed count.
    print("grab into a new reply buffer, on fresh pages",
          measure(8, [&] { kept.push_back(grabber.grab(screen)); }), copy.median);
    kept.clear();
    ScreenGrabber socketGrabber(display, ScreenGrabber::Transport::Socket);
    // A quarter of the runs: 40 become 10 and 20 become 5, with a floor of 4.
    print("grab into a reused buffer (GetImage)",
          measure(std::max(4, runs / 4), [&] { socketGrabber.grabInto(screen, target.data()); }),
          copy.median);

    ScreenCapture capture({}, displayName);
    size_t windows = 0;
    // The window list holds four numbers per window, hence the division; the count printed is that
    // of the last run.
    print("captureCursorMonitor (grab + windows)",
          measure(runs, [&] { windows = capture.captureCursorMonitor(0).windows.size() / 4; }),
          copy.median);
    std::printf("  windows listed: %zu\n", windows);
}

}  // namespace

int main() {
    bool started = false;
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        std::optional<Xvfb> server = Xvfb::start(w, h);
        // $DISPLAY is measured only if no server started at all. When just the second size fails,
        // the results of the first stand alone.
        if (!server) break;
        started = true;
        std::printf("Xvfb %s: ", server->name().c_str());
        run(server->name().c_str());
    }
    if (!started) {
        std::printf("Xvfb could not be started; measuring $DISPLAY: ");
        run(nullptr);
    }
    return 0;
}
