// The screenshot as the user feels it, timed from outside the running program on the current X
// display, over a generated desktop picture set as the root window's background: keys typed
// through XTEST, the screen read back by a connection of our own, files seen
// as they appear. Usage: hotkey_bench [runs]. Prints, with the main window restored and with it
// minimised (VELTO_BENCH_PROGRAM names another build of the program to time instead):
//   - Ctrl+Shift+A -> selection overlay painted on screen (a probe pixel outside the main window
//     turns from white to the overlay's dimmed white);
//   - the first overlay after start-up, window restored (it waits the time the screen is given to
//     settle after the window leaves, as every restored one does) and window minimised (a program
//     started for each), with the CPU time of the program and of the X server: the first one
//     makes the monitor's cover and its shared backing store, which both processes fault in;
//   - full-monitor mode, Ctrl+Shift+A -> PNG complete in the capture folder, against scrot
//     writing the same screen in the same rounds;
//   - the program's resident memory idle, at its peak during a full-monitor screenshot and 5 s
//     after it, and 5 s after the selections (with what of it the system may take back at will).
#include "desktop_picture.h"
#include "outside_view.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using velto::bench::OutsideView;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t keysymEscape = 0xff1b;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s,
             std::chrono::microseconds step = 500us) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

void settle(std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
}

struct Stats {
    std::vector<double> ms;
    double median() const {
        auto s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    void print(const char* what, const char* unit = "ms") const {
        if (ms.empty()) return;
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        std::printf("  %-46s median %7.1f %-6s min %7.1f   max %7.1f   (%zu runs)\n", what,
                    median(), unit, *lo, *hi, ms.size());
    }
};

// The desktop behind everything: a generated picture with many colours and much text, as PNG
// encoders meet it, with a white patch where the probe reads the screen.
QImage desktop(QSize screen, QPoint probe) {
    QImage picture = velto::bench::desktopPicture()
                         .scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    for (int y = probe.y() - 4; y <= probe.y() + 4; ++y)
        for (int x = probe.x() - 4; x <= probe.x() + 4; ++x) picture.setPixel(x, y, 0xFFFFFFFF);
    return picture;
}

bool dimmedWhite(uint32_t c) {
    const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
    return r > 60 && r < 180 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
}

// What a process has done so far, counted in ways a loaded machine hardly changes: page faults
// taken (fresh memory touched) and CPU time over all its threads.
struct Work {
    double faults = 0, cpuMs = 0;
};
Work workOf(qint64 pid) {
    Work w;
    const QString proc = QString("/proc/%1/").arg(pid);
    QFile stat(proc + "stat");
    if (stat.open(QIODevice::ReadOnly)) {
        // After the command's closing parenthesis: state is field 3, minflt 10, majflt 12.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 9) w.faults = f[7].toDouble() + f[9].toDouble();
    }
    for (const QString& task : QDir(proc + "task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile sched(proc + "task/" + task + "/schedstat");
        if (sched.open(QIODevice::ReadOnly))
            w.cpuMs += sched.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return w;
}

// One run of the program with its own data, home and runtime folders and the given settings.
class AppRun {
public:
    AppRun(OutsideView& view, const char* mode) : view_(view) {
        QDir(data_.path()).mkpath("VELTO CAPTURE");
        QFile settings(QDir(data_.path()).filePath("VELTO CAPTURE/settings.json"));
        settings.open(QIODevice::WriteOnly);
        settings.write(QByteArray(R"({"lang": "en", "mode": ")") + mode +
                       R"(", "delay": 0, "autoCopy": true, "autoSave": true})");
        settings.close();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("APPDATA", data_.path());
        env.insert("HOME", home_.path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("QT_QPA_PLATFORM");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process_.setStandardErrorFile(QProcess::nullDevice());
        // Another build of the program can be timed the same way, to compare before and after.
        process_.start(qEnvironmentVariable("VELTO_BENCH_PROGRAM", VELTO_CAPTURE_EXE), {});
    }
    ~AppRun() {
        process_.kill();
        process_.waitForFinished();
    }

    // The main window shown and left alone for a moment.
    bool ready() {
        const bool shown = waitFor([&] {
            const xcb_window_t w = view_.mainWindow();
            return w != XCB_WINDOW_NONE && view_.viewable(w);
        });
        settle(400ms);
        return shown;
    }
    bool minimise() {
        view_.minimise(view_.mainWindow());
        const bool gone = waitFor([&] { return !view_.viewable(view_.mainWindow()); });
        settle(300ms);
        return gone;
    }
    int pngCount() const {
        int n = 0;
        QDirIterator it(home_.path(), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next()) ++n;
        return n;
    }
    // A figure of /proc/<pid>/status in MB ("VmRSS", "VmHWM", "RssAnon", ...).
    double memoryMb(const char* field) const {
        QFile status(QString("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        const QByteArray name = QByteArray(field) + ':';
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ')[0].toDouble() / 1024;
        return 0;
    }
    // Resident pages the program gave the system to take back when memory runs short
    // (MADV_FREE), still counted as resident until it does.
    double lazyFreeMb() const {
        QFile rollup(QString("/proc/%1/smaps_rollup").arg(process_.processId()));
        if (!rollup.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith("LazyFree:"))
                return line.mid(9).trimmed().split(' ')[0].toDouble() / 1024;
        return 0;
    }
    // Resident memory by kind: anonymous, mapped files (the libraries' code, fonts), and memory
    // shared with the X server (backing stores, the grab's segment).
    struct Kinds {
        double anon = 0, file = 0, shared = 0;
    };
    Kinds kinds() const { return {memoryMb("RssAnon"), memoryMb("RssFile"), memoryMb("RssShmem")}; }
    Work work() const { return workOf(process_.processId()); }
    void resetPeak() const {
        QFile refs(QString("/proc/%1/clear_refs").arg(process_.processId()));
        if (refs.open(QIODevice::WriteOnly)) refs.write("5");
    }

private:
    OutsideView& view_;
    QTemporaryDir runtime_, data_, home_;
    QProcess process_;
};

// Outside the main window, which the program centres.
QPoint probePoint(QSize screen) {
    return {8, screen.height() - 8};
}

struct OverlayFigures {
    Stats restored, minimised;
    Stats faults, cpu;   // per overlay, of the program, from the key to the overlay left alone
    Stats serverCpu;     // per overlay, of the X server
    double firstMs = 0;  // the first overlay after start-up, window restored
    // The first overlay after start-up with the window minimised, each in a run of its own:
    // time, and the work of the program and of the X server.
    Stats firstMinimised, firstFaults, firstCpu, firstServerCpu;
    double afterMb = 0;      // resident memory once the selections are over
    double afterLazyMb = 0;  // of which the system may take back at will
};

// Ctrl+Shift+A until the probe pixel is dimmed, then Escape and back to the window.
bool timeOverlay(OutsideView& view, AppRun& app, bool minimised, QPoint probe, Stats& into,
                 OverlayFigures& f) {
    if (!app.ready() || (minimised && !app.minimise())) return false;
    const Work before = app.work();
    const Work serverBefore = workOf(view.serverPid());
    const auto t0 = Clock::now();
    view.pressChord('a');
    if (!waitFor([&] { return dimmedWhite(view.pixel(probe)); })) return false;
    into.ms.push_back(msSince(t0));
    settle(200ms);
    const Work after = app.work();
    f.faults.ms.push_back(after.faults - before.faults);
    f.cpu.ms.push_back(after.cpuMs - before.cpuMs);
    f.serverCpu.ms.push_back(workOf(view.serverPid()).cpuMs - serverBefore.cpuMs);
    view.pressKey(keysymEscape);
    return waitFor([&] { return view.pixel(probe) == 0xFFFFFF; });
}

bool measureOverlay(OutsideView& view, int runs, OverlayFigures& f) {
    AppRun app(view, "rect");
    const QPoint probe = probePoint(view.screenSize());
    for (int i = 0; i < runs; ++i) {
        if (!timeOverlay(view, app, false, probe, f.restored, f) ||
            !timeOverlay(view, app, true, probe, f.minimised, f))
            return false;
    }
    f.firstMs = f.restored.ms.front();
    settle(5s);
    f.afterMb = app.memoryMb("VmRSS");
    f.afterLazyMb = app.lazyFreeMb();
    return true;
}

// A program started for each: minimised, then its first overlay, which makes what all later ones
// find ready (the monitor's cover and its backing store, the grab's buffers).
bool measureFirstMinimised(OutsideView& view, int runs, OverlayFigures& f) {
    const QPoint probe = probePoint(view.screenSize());
    for (int i = 0; i < runs; ++i) {
        AppRun app(view, "rect");
        OverlayFigures one;
        if (!timeOverlay(view, app, true, probe, one.minimised, one)) return false;
        f.firstMinimised.ms.push_back(one.minimised.ms.front());
        f.firstFaults.ms.push_back(one.faults.ms.front());
        f.firstCpu.ms.push_back(one.cpu.ms.front());
        f.firstServerCpu.ms.push_back(one.serverCpu.ms.front());
    }
    return true;
}

struct FullFigures {
    Stats restored, minimised, scrot;
    double idleMb = 0, peakMb = 0, afterMb = 0;
    AppRun::Kinds idle, after;
};

// Idle means after the start-up's late work (the update check begins 3 s in) and with the
// resident memory no longer moving: the window's first paint may still be under way when it shows.
void waitForSteadyMemory(const AppRun& app) {
    settle(4s);
    double last = app.memoryMb("VmRSS");
    for (int i = 0; i < 40; ++i) {
        settle(250ms);
        const double now = app.memoryMb("VmRSS");
        if (std::abs(now - last) < 0.1) return;
        last = now;
    }
}

bool timeFullShot(OutsideView& view, AppRun& app, bool minimised, Stats& into,
                  FullFigures* memory) {
    if (!app.ready() || (minimised && !app.minimise())) return false;
    // The program encodes a picture it was just given once only; every shot must be new.
    static uint32_t shade = 0x102030;
    view.mark({view.screenSize().width() - 24, 8, 16, 16}, shade += 0x050301);
    const int before = app.pngCount();
    if (memory) {
        waitForSteadyMemory(app);
        memory->idleMb = app.memoryMb("VmRSS");
        memory->idle = app.kinds();
        app.resetPeak();
    }
    const auto t0 = Clock::now();
    view.pressChord('a');
    if (!waitFor([&] { return app.pngCount() > before; }, 20s, 1ms)) return false;
    into.ms.push_back(msSince(t0));
    if (memory) {
        settle(5s);
        memory->peakMb = app.memoryMb("VmHWM");
        memory->afterMb = app.memoryMb("VmRSS");
        memory->after = app.kinds();
    }
    return true;
}

bool timeScrot(const QString& path, Stats& into) {
    QProcess scrot;
    const auto t0 = Clock::now();
    scrot.start("scrot", {"-o", "-z", path});
    if (!scrot.waitForFinished(20000) || !QFile::exists(path)) return false;
    into.ms.push_back(msSince(t0));
    QFile::remove(path);
    return true;
}

bool measureFull(OutsideView& view, int runs, FullFigures& f) {
    AppRun app(view, "full");
    QTemporaryDir scratch;
    const QString scrotFile = scratch.filePath("scrot.png");
    for (int i = 0; i < runs; ++i) {
        if (!timeFullShot(view, app, false, f.restored, i == 0 ? &f : nullptr) ||
            !timeFullShot(view, app, true, f.minimised, nullptr) || !timeScrot(scrotFile, f.scrot))
            return false;
    }
    return true;
}

void printAim(const char* what, double value, double aim, const char* unit) {
    std::printf("  %-46s %7.1f %s   aim <= %.0f %s: %s\n", what, value, unit, aim, unit,
                value <= aim ? "met" : "not met");
}

void printRatio(const char* what, const Stats& ours, const Stats& scrot) {
    std::printf("  %-46s %.2f\n", what, ours.median() / scrot.median());
}

}  // namespace

int main(int argc, char** argv) {
    const bool xcb = qEnvironmentVariable("QT_QPA_PLATFORM", "xcb") == "xcb";
    // The desktop picture needs fonts, not a screen; the program started is given the display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    OutsideView view;
    if (!view.ok() || !xcb) {
        std::fprintf(stderr, "hotkey_bench: needs an X display\n");
        return 1;
    }
    const QSize screen = view.screenSize();
    view.setRootPicture(desktop(screen, probePoint(screen)));
    view.warpPointer({screen.width() / 2, screen.height() / 2});

    OverlayFigures overlay;
    if (!measureOverlay(view, runs, overlay) ||
        !measureFirstMinimised(view, std::min(runs, 3), overlay)) {
        std::fprintf(stderr, "hotkey_bench: the overlay did not show or go\n");
        return 1;
    }
    FullFigures full;
    if (!measureFull(view, runs, full)) {
        std::fprintf(stderr, "hotkey_bench: no PNG appeared\n");
        return 1;
    }
    std::printf("hotkey_bench on %dx%d, %d runs each, interleaved\n", screen.width(),
                screen.height(), runs);
    overlay.restored.print("key -> overlay on screen, window restored");
    overlay.minimised.print("key -> overlay on screen, window minimised");
    overlay.faults.print("page faults of the program per overlay", "faults");
    overlay.cpu.print("CPU time of the program per overlay");
    overlay.serverCpu.print("CPU time of the X server per overlay");
    std::printf("  %-46s %7.1f ms, %.0f faults, %.1f ms CPU, X server %.1f ms CPU\n",
                "first overlay after start-up, restored", overlay.firstMs,
                overlay.faults.ms.front(), overlay.cpu.ms.front(), overlay.serverCpu.ms.front());
    overlay.firstMinimised.print("first overlay after start-up, minimised");
    overlay.firstFaults.print("  its page faults", "faults");
    overlay.firstCpu.print("  its CPU time, program");
    overlay.firstServerCpu.print("  its CPU time, X server");
    full.restored.print("full monitor: key -> PNG on disk, restored");
    full.minimised.print("full monitor: key -> PNG on disk, minimised");
    full.scrot.print("scrot writing the same screen");
    printRatio("ratio to scrot, restored", full.restored, full.scrot);
    printRatio("ratio to scrot, minimised", full.minimised, full.scrot);
    std::printf(
        "  resident memory: idle %.0f MB, peak during a screenshot %.0f MB, 5 s after %.0f MB\n",
        full.idleMb, full.peakMb, full.afterMb);
    const auto printKinds = [](const char* when, const AppRun::Kinds& k) {
        std::printf("    %-12s %5.1f MB anonymous, %5.1f MB mapped files, %5.1f MB shared with X\n",
                    when, k.anon, k.file, k.shared);
    };
    printKinds("idle:", full.idle);
    printKinds("5 s after:", full.after);
    std::printf(
        "  resident memory 5 s after the selections: %.0f MB, of which %.0f MB lazily freed (the "
        "system takes it back when memory runs short)\n",
        overlay.afterMb, overlay.afterLazyMb);
    const bool large = screen.width() * screen.height() > 1920 * 1080;
    std::printf("against the aims (overlay: %s)\n", large ? "4K" : "1080p");
    printAim("key -> overlay, minimised (median)", overlay.minimised.median(), large ? 100 : 50,
             "ms");
    printAim("first overlay after start-up, minimised", overlay.firstMinimised.median(),
             large ? 100 : 50, "ms");
    printAim("memory idle", full.idleMb, 50, "MB");
    printAim("memory peak over idle", full.peakMb - full.idleMb, 100, "MB");
    printAim("memory 5 s after over idle", full.afterMb - full.idleMb, 40, "MB");
    return 0;
}
