// Records 10 s of a busy 1920 × 1080 screen with the recorder's Linux encoder settings and prints
// frames written against expected, the frames ffmpeg duplicated for missed captures or dropped,
// and the CPU time of ffmpeg and of the X server. Runs on the X display DISPLAY names; the busy
// content is a full-screen window of scrolling text with a block of noise, repainted 30 times a
// second by this process. Presets given as arguments are measured too, in place of the
// profile's libx264 preset, for comparison.
#include "services/linux_ffmpeg_profile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using velto::VideoCodec;

constexpr int recordMs = 10000;

// Scrolls a tall page of text by a few pixels per frame and refills a noise block each frame.
class BusyScreen : public QWidget {
public:
    BusyScreen() : page_(1920, 2160, QImage::Format_RGB32), noise_(128, 128, QImage::Format_RGB32) {
        setWindowFlag(Qt::FramelessWindowHint);
        page_.fill(Qt::white);
        QPainter p(&page_);
        p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
        for (int line = 0; line * 18 < page_.height(); ++line)
            p.drawText(8, 14 + line * 18,
                       QStringLiteral("%1  frame-accurate capture of busy content: the quick "
                                      "brown fox jumps over the lazy dog %2")
                           .arg(line, 4)
                           .arg(QString::number(line * 7919, 16).repeated(6)));
        connect(&timer_, &QTimer::timeout, this, [this] {
            offset_ = (offset_ + 6) % 1080;
            update();
        });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(1000 / 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* bits = reinterpret_cast<quint32*>(noise_.bits());
        QRandomGenerator::global()->fillRange(bits, noise_.sizeInBytes() / 4);
        QPainter p(this);
        p.drawImage(0, -offset_, page_);
        p.drawImage(800 + offset_ / 2, 400, noise_);
    }

private:
    QImage page_, noise_;
    QTimer timer_;
    int offset_ = 0;
};

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of the X server, found through the display's lock file; -1 when unknown.
double xServerCpuSeconds() {
    const QString display = qEnvironmentVariable("DISPLAY").section(u':', 1).section(u'.', 0, 0);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly)) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(lock.readAll().trimmed().toInt()));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
    return (f.value(11).toDouble() + f.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double videoSeconds(const QString& file) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

int lastStat(const QString& log, const char* key) {
    const QRegularExpression re(QStringLiteral("%1=\\s*(\\d+)").arg(QLatin1String(key)));
    int value = 0;
    for (const auto& m : re.globalMatch(log)) value = m.captured(1).toInt();
    return value;
}

void measure(const QRect& screen, VideoCodec codec, const QString& preset, const QString& label) {
    QTemporaryDir dir;
    const QString file = dir.filePath("seg0.mp4");
    const velto::LinuxFfmpegProfile profile(qEnvironmentVariable("DISPLAY"));
    QStringList args = profile.segmentArgs({screen, screen, -1, codec, false, {}, file});
    if (!preset.isEmpty()) args[args.indexOf("-preset") + 1] = preset;
    QString log;
    QProcess ffmpeg;
    QObject::connect(&ffmpeg, &QProcess::readyReadStandardError,
                     [&] { log += QString::fromUtf8(ffmpeg.readAllStandardError()); });
    const double cpu0 = childCpuSeconds(), x0 = xServerCpuSeconds();
    ffmpeg.start("ffmpeg", args);
    waitUntil([&] { return log.contains(QRegularExpression("frame=\\s*[1-9]")); }, 20000);
    QElapsedTimer recorded;
    recorded.start();
    waitUntil([] { return false; }, recordMs);
    ffmpeg.write("q");
    waitUntil([&] { return ffmpeg.state() == QProcess::NotRunning; }, 20000);
    const double seconds = videoSeconds(file), cpu = childCpuSeconds() - cpu0;
    const int frames = lastStat(log, "frame"), dup = lastStat(log, "dup"),
              drop = lastStat(log, "drop");
    // The constant-rate output fills a slot without a fresh capture with a duplicate and drops a
    // capture that lands in an occupied slot; timing jitter makes them come in pairs.
    std::printf(
        "%-28s %5.2f s of video: %4d frames written, %4.0f expected at 30 fps; "
        "%4d captured (%.1f fps), %3d duplicated, %3d dropped, net %d missed\n",
        qPrintable(label), seconds, frames, seconds * 30, frames - dup + drop,
        (frames - dup + drop) / seconds, dup, drop, std::max(0, dup - drop));
    std::printf(
        "%-28s ffmpeg CPU %.2f s (%.0f %% of one core), X server CPU %.2f s, "
        "%.1f MB per minute\n",
        "", cpu, 100 * cpu / seconds, xServerCpuSeconds() - x0,
        QFileInfo(file).size() / seconds * 60 / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "recorder_bench needs an X display (DISPLAY)\n");
        return 1;
    }
    QApplication app(argc, argv);
    const QRect screen = QApplication::primaryScreen()->geometry();
    BusyScreen busy;
    busy.setGeometry(screen);
    busy.show();
    waitUntil([] { return false; }, 1500);
    QFile load("/proc/loadavg");
    load.open(QIODevice::ReadOnly);
    std::printf("screen %dx%d, %d s per run, load average %s", screen.width(), screen.height(),
                recordMs / 1000, load.readAll().constData());
    measure(screen, VideoCodec::h264, {}, "libx264 (the first choice)");
    measure(screen, VideoCodec::mpeg4, {}, "mpeg4 (the fallback)");
    for (const QString& preset : app.arguments().mid(1))
        measure(screen, VideoCodec::h264, preset, "libx264 -preset " + preset);
    return 0;
}
