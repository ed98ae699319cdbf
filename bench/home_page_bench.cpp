// Opening the home page on a gallery of 40 captures that are 3840 × 2160 PNGs: the time until a
// tile in view shows its picture, until every tile has its picture and the page is painted, and
// the longest stall of the UI thread meanwhile (gaps between ticks of a 1 ms timer, and the UI
// thread's CPU time in the busiest gap, which load hardly changes); medians and
// ranges of several openings: pictures never seen, opened again in the same run (pictures in
// memory), in a later run (reduced copies on disk), and the program's own captures (copies kept
// when they were saved). Also the time to read one such picture down to tile size on one thread,
// with the gallery's reader and with the toolkit's general one (wall and CPU time).
// VELTO_BENCH_RUNS sets the number of openings (5). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include "flows/capture_controller.h"
#include "services/library.h"
#include "services/thumb_store.h"
#include "settings/settings.h"
#include "ui/home/gallery_grid.h"
#include "ui/home/home_page.h"
#include "ui/home/thumb.h"
#include "ui/home/thumb_cache.h"
#include "ui/home/thumb_picture.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "median_time.h"

namespace {

using namespace velto;

// A screen-like picture: flat panels, text and a photo-like noisy area, so that it compresses
// like a real screenshot.
QImage desktopLike() {
    QImage img(3840, 2160, QImage::Format_RGB32);
    img.fill(QColor(0x20, 0x22, 0x28));
    QPainter p(&img);
    QLinearGradient g(0, 0, 3840, 2160);
    g.setColorAt(0, QColor(40, 80, 160));
    g.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(QRect(0, 0, 3840, 900), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
    for (int y = 960; y < 2100; y += 60)
        p.drawText(80, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur %1").arg(y));
    p.end();
    auto* rng = QRandomGenerator::global();
    for (int y = 1000; y < 2000; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 2400; x < 3700; ++x) row[x] = 0xFF000000u | (rng->generate() & 0x3F3F3Fu);
    }
    return img;
}

// Times of one opening of the page, in milliseconds.
struct Opening {
    double firstVisible = 0;  // until a tile in view shows its picture
    double all = 0;           // until all 40 tiles have their pictures and the page is painted
    double longestStall = 0;  // the longest gap between ticks of a 1 ms timer meanwhile
    double longestBusy = 0;   // the UI thread's most CPU time between two ticks: a loaded
                              // machine stretches the gaps, hardly this
    double cpu = 0;           // CPU time of all threads until all are painted
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool allPainted(const HomePage& page) {
    const auto& tiles = page.gallery()->tiles();
    return tiles.size() == Library::maxItems &&
           std::all_of(tiles.begin(), tiles.end(),
                       [](const home::Thumb* t) { return t->picture().has_value(); });
}

bool oneVisiblePainted(const HomePage& page) {
    const auto& tiles = page.gallery()->tiles();
    return std::any_of(tiles.begin(), tiles.end(), [](const home::Thumb* t) {
        return t->picture().has_value() && !t->visibleRegion().isEmpty();
    });
}

// The page opens inside a window that is already on screen, as in the program, where the main
// window stays while its pages change: a window of its own for each opening would time that
// window's creation and its first backing store as well.
Opening open(CaptureController& c, QWidget& window) {
    QElapsedTimer clock, tick;
    Opening o;
    QTimer ticker;
    ticker.setInterval(1);
    double busySince = threadCpuMs();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        o.longestStall = std::max(o.longestStall, tick.nsecsElapsed() / 1e6);
        tick.restart();
        const double now = threadCpuMs();
        o.longestBusy = std::max(o.longestBusy, now - busySince);
        busySince = now;
    });
    const double cpuStart = bench::processCpuMs();
    clock.start();
    tick.start();
    ticker.start();
    auto page = std::make_unique<HomePage>(
        c, nullptr, [] { return []() -> QCoro::Task<QStringList> { co_return QStringList(); }(); });
    window.layout()->addWidget(page.get());
    page->show();
    // Waits for events (the ticker wakes it at least every millisecond): the overload with a time
    // limit never waits, and its spinning took a core's worth of the UI thread's time from the
    // readers.
    while (!allPainted(*page)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (o.firstVisible == 0 && oneVisiblePainted(*page))
            o.firstVisible = clock.nsecsElapsed() / 1e6;
    }
    page->grab();
    o.all = clock.nsecsElapsed() / 1e6;
    o.cpu = bench::processCpuMs() - cpuStart;
    if (o.firstVisible == 0) o.firstVisible = o.all;
    o.longestStall = std::max(o.longestStall, tick.nsecsElapsed() / 1e6);
    o.longestBusy = std::max(o.longestBusy, threadCpuMs() - busySince);
    return o;
}

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Opens the page `runs` times, each after `prepare`, and prints the medians with their ranges.
void report(const char* what, int runs, CaptureController& c, QWidget& window,
            const std::function<void()>& prepare) {
    std::vector<double> first, all, stall, busy, cpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const Opening o = open(c, window);
        first.push_back(o.firstVisible);
        all.push_back(o.all);
        stall.push_back(o.longestStall);
        busy.push_back(o.longestBusy);
        cpu.push_back(o.cpu);
    }
    const Spread f = spread(first), a = spread(all), s = spread(stall), b = spread(busy),
                 u = spread(cpu);
    std::printf(
        "%s (%d runs): first visible tile %.0f ms [%.0f-%.0f], all 40 %.0f ms [%.0f-%.0f] "
        "(CPU of all threads %.0f ms [%.0f-%.0f]), longest UI stall %.0f ms [%.0f-%.0f], "
        "UI thread's CPU in it %.0f ms [%.0f-%.0f] (aim: under 30 ms)\n",
        what, runs, f.median, f.min, f.max, a.median, a.min, a.max, u.median, u.min, u.max,
        s.median, s.min, s.max, b.median, b.min, b.max);
    std::fflush(stdout);
}

// Reading one picture down to tile size on this thread: wall time, and the thread's CPU time,
// which a loaded machine hardly changes.
void printReading(const char* reader, const std::function<void()>& read) {
    std::vector<double> cpu;
    const bench::Timings wall = bench::timesMs(5, [&] {
        const double start = threadCpuMs();
        read();
        cpu.push_back(threadCpuMs() - start);
    });
    const Spread c = spread(cpu);
    std::printf(
        "reading one picture down to %d px wide, one thread, %s (5 runs): %.0f ms [%.0f-%.0f], "
        "CPU %.0f ms [%.0f-%.0f]\n",
        home::thumbWidth, reader, wall.median, wall.min, wall.max, c.median, c.min, c.max);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("APPDATA", data.path().toUtf8());
    QApplication app(argc, argv);
    Settings::instance().update({.lang = "en", .mic = false});

    const QString pictures = data.filePath("Pictures");
    QDir().mkpath(pictures);
    const QString first = pictures + "/capture 0.png";
    desktopLike().save(first, "PNG");
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < int(Library::maxItems); ++i) {
        const QString file = pictures + QStringLiteral("/capture %1.png").arg(i);
        if (i) QFile::copy(first, file);
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(t0.addSecs(i), QFileDevice::FileModificationTime);
    }
    std::printf("one 3840x2160 PNG: %.1f MB\n", QFileInfo(first).size() / 1e6);
    const Capture one(first, t0);
    printReading("gallery reader", [&] { home::readThumbPicture(one, QString()); });
    printReading("general reader", [&] {
        QImageReader reader(first);
        reader.setScaledSize(QSize(home::thumbWidth, 259));
        reader.read();
    });

    Library::instance().setFolders({pictures, data.filePath("Videos")});
    QCoro::waitFor(Library::instance().refresh());
    CaptureController c;
    QWidget window;
    auto* fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 900);
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int runs = qEnvironmentVariableIntValue("VELTO_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("VELTO_BENCH_RUNS")
                         : 5;
    const auto forget = [] { home::ThumbCache::instance().clear(); };
    // The gallery writes the reduced copies of pictures it has read once they are all read,
    // while the page stands idle.
    const auto waitForCopies = [] {
        while (home::ThumbCache::instance().keepingCopies())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const auto forgetAll = [&] {
        waitForCopies();
        forget();
        QDir(ThumbStore::defaultDir()).removeRecursively();
    };
    report("first opening, pictures never seen", runs, c, window, forgetAll);
    report("opening again in the same run", runs, c, window, [] {});
    const auto forgetWhenKept = [&] {
        waitForCopies();
        forget();
    };
    report("opening in a later run (reduced copies on disk)", runs, c, window, forgetWhenKept);
    report("first opening of the program's own captures (copies kept when saved)", runs, c, window,
           [&] {
               forgetAll();
               const QImage full = desktopLike();
               std::vector<QFuture<void>> kept;
               for (const Capture& item : Library::instance().items())
                   kept.push_back(keepThumbOfSaved(full, item.file()));
               for (QFuture<void>& k : kept) k.waitForFinished();
           });
    return 0;
}
