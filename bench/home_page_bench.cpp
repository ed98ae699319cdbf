// Opening the home page on a gallery of 40 captures that are 3840 × 2160 PNGs: the time until
// every tile has its picture and the page is painted, and the longest stall of the UI thread
// meanwhile (gaps between ticks of a 1 ms timer), the first time and when the page is opened
// again in the same run (pictures in memory) and in a later run (reduced copies on disk). Also
// the time to read one such picture down to tile size on one thread.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "capture_controller.h"
#include "services/library.h"
#include "settings.h"
#include "ui/home/gallery_grid.h"
#include "ui/home/thumb.h"
#include "ui/home/thumb_cache.h"
#include "ui/home/thumb_picture.h"
#include "ui/home_page.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

struct Opening {
    double ms;
    double longestStallMs;
};

bool allPainted(const HomePage& page) {
    const auto& tiles = page.gallery()->tiles();
    return tiles.size() == Library::maxItems &&
           std::all_of(tiles.begin(), tiles.end(),
                       [](const home::Thumb* t) { return t->picture().has_value(); });
}

Opening open(CaptureController& c) {
    QElapsedTimer clock, tick;
    double stall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, tick.nsecsElapsed() / 1e6);
        tick.restart();
    });
    clock.start();
    tick.start();
    ticker.start();
    auto page = std::make_unique<HomePage>(
        c, nullptr, [] { return []() -> QCoro::Task<QStringList> { co_return QStringList(); }(); });
    page->resize(1280, 900);
    page->show();
    while (!allPainted(*page)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page->grab();
    const double ms = clock.nsecsElapsed() / 1e6;
    stall = std::max(stall, tick.nsecsElapsed() / 1e6);
    return {ms, stall};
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
    std::printf("reading one picture down to %d px wide, one thread: %.0f ms (median of 5)\n",
                home::thumbWidth,
                bench::medianMs(5, [&] { home::readThumbPicture(one, QString()); }));

    Library::instance().setFolders({pictures, data.filePath("Videos")});
    QCoro::waitFor(Library::instance().refresh());
    CaptureController c;
    const Opening cold = open(c);
    std::printf("first opening, 40 tiles painted: %.0f ms, longest UI stall %.1f ms\n", cold.ms,
                cold.longestStallMs);
    const Opening warm = open(c);
    std::printf("opening again: %.0f ms, longest UI stall %.1f ms\n", warm.ms, warm.longestStallMs);
    home::ThumbCache::instance().clear();
    const Opening later = open(c);
    std::printf(
        "opening in a later run (reduced copies on disk): %.0f ms, longest UI stall %.1f ms\n",
        later.ms, later.longestStallMs);
    return 0;
}
