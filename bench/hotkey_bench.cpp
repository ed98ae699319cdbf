// The screenshot as the user feels it, timed from outside the running program on the current X
// display, over a generated desktop picture set as the root window's background: keys typed
// through XTEST, the screen read back by a connection of our own, files seen
// as they appear. Usage: hotkey_bench [runs]. Prints, with the main window restored and with it
// minimised:
//   - Ctrl+Shift+A -> selection overlay painted on screen (a probe pixel outside the main window
//     turns from white to the overlay's dimmed white);
//   - full-monitor mode, Ctrl+Shift+A -> PNG complete in the capture folder, against scrot
//     writing the same screen in the same rounds;
//   - the program's resident memory idle, at its peak during a full-monitor screenshot and 5 s
//     after it.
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
    void print(const char* what) const {
        if (ms.empty()) return;
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        std::printf("  %-46s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", what,
                    median(), *lo, *hi, ms.size());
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
        process_.start(VELTO_CAPTURE_EXE, {});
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
    // A figure of /proc/<pid>/status in MB ("VmRSS", "VmHWM").
    double memoryMb(const char* field) const {
        QFile status(QString("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
        return 0;
    }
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
};

// Ctrl+Shift+A until the probe pixel is dimmed, then Escape and back to the window.
bool timeOverlay(OutsideView& view, AppRun& app, bool minimised, QPoint probe, Stats& into) {
    if (!app.ready() || (minimised && !app.minimise())) return false;
    const auto t0 = Clock::now();
    view.pressChord('a');
    if (!waitFor([&] { return dimmedWhite(view.pixel(probe)); })) return false;
    into.ms.push_back(msSince(t0));
    settle(200ms);
    view.pressKey(keysymEscape);
    return waitFor([&] { return view.pixel(probe) == 0xFFFFFF; });
}

bool measureOverlay(OutsideView& view, int runs, OverlayFigures& f) {
    AppRun app(view, "rect");
    const QPoint probe = probePoint(view.screenSize());
    for (int i = 0; i < runs; ++i) {
        if (!timeOverlay(view, app, false, probe, f.restored) ||
            !timeOverlay(view, app, true, probe, f.minimised))
            return false;
    }
    return true;
}

struct FullFigures {
    Stats restored, minimised, scrot;
    double idleMb = 0, peakMb = 0, afterMb = 0;
};

bool timeFullShot(OutsideView& view, AppRun& app, bool minimised, Stats& into,
                  FullFigures* memory) {
    if (!app.ready() || (minimised && !app.minimise())) return false;
    // The program encodes a picture it was just given once only; every shot must be new.
    static uint32_t shade = 0x102030;
    view.mark({view.screenSize().width() - 24, 8, 16, 16}, shade += 0x050301);
    const int before = app.pngCount();
    if (memory) {
        memory->idleMb = app.memoryMb("VmRSS");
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
    if (!measureOverlay(view, runs, overlay)) {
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
    full.restored.print("full monitor: key -> PNG on disk, restored");
    full.minimised.print("full monitor: key -> PNG on disk, minimised");
    full.scrot.print("scrot writing the same screen");
    printRatio("ratio to scrot, restored", full.restored, full.scrot);
    printRatio("ratio to scrot, minimised", full.minimised, full.scrot);
    std::printf(
        "  resident memory: idle %.0f MB, peak during a screenshot %.0f MB, 5 s after %.0f MB\n",
        full.idleMb, full.peakMb, full.afterMb);
    return 0;
}
