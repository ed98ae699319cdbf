#pragma once

// Pictures on the screen and on disk for the whole-program tests: a window showing a known
// pattern, pointer drags and window grabs through the X11 tools.
#include "app_session.h"

#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstring>
#include <optional>

namespace velto::e2e {

// A pattern where neighbouring pixels differ, so any shift or scaling shows.
inline QImage patternImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5) & 255, (x * y) & 255));
    return image;
}

class PatternWindow : public QWidget {
public:
    explicit PatternWindow(QImage image) : image_(std::move(image)) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setFixedSize(image_.size());
    }

    // Shows the window at `at` and waits until the X server has placed it.
    bool showMapped(QPoint at) {
        move(at);
        show();
        return waitUntil([&] {
            return isVisible() &&
                   geometryOf(QString::number(winId())).topLeft() != QPoint(-99999, -99999);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

inline QStringList filesUnder(const QString& folder, const QString& pattern) {
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

inline QStringList pngFilesUnder(const QString& folder) {
    return filesUnder(folder, QStringLiteral("*.png"));
}

// The length of a video in seconds as ffprobe reads it; 0 when it cannot.
inline double durationOf(const QString& video) {
    return runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                               "default=nw=1:nk=1", video})
        .toDouble();
}

// Pixels only: the tools tag their PNGs with a colour space, which QImage equality would count.
inline QImage plainPixels(const QImage& image) {
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setColorSpace(QColorSpace());
    return plain;
}

inline QImage windowImage(const QString& window) {
    QProcess import;
    import.start("import", {"-window", window, "png:-"});
    if (!import.waitForFinished(10000)) return {};
    return plainPixels(QImage::fromData(import.readAllStandardOutput(), "PNG"));
}

inline QString xy(QPoint p) {
    return QString::number(p.x()) + ' ' + QString::number(p.y());
}

inline void moveMouse(QPoint to) {
    runTool("xdotool", {"mousemove", QString::number(to.x()), QString::number(to.y())});
}

inline void click(QPoint at) {
    moveMouse(at);
    pause(100);
    runTool("xdotool", {"click", "1"});
}

// A press at `from`, moves through `steps` points on the straight line, a release at `to`.
inline void drag(QPoint from, QPoint to, int steps = 2) {
    moveMouse(from);
    runTool("xdotool", {"mousedown", "1"});
    pause(100);
    for (int i = 1; i < steps; ++i) {
        moveMouse(from + (to - from) * i / steps);
        pause(50);
    }
    moveMouse(to);
    pause(50);
    runTool("xdotool", {"mouseup", "1"});
}

// Where `part` appears unscaled inside `whole`, if it does.
inline std::optional<QPoint> findImage(const QImage& whole, const QImage& part) {
    const QImage w = plainPixels(whole);
    const QImage p = plainPixels(part);
    // Row by row in place: a screen has many pixels like the part's first one (a dark theme and
    // a pattern starting black), and copying a candidate for each of them takes minutes under
    // the sanitizers.
    const auto rowAt = [&](int x, int y, int row) {
        return std::memcmp(w.constScanLine(y + row) + x * 4, p.constScanLine(row),
                           size_t(p.width()) * 4) == 0;
    };
    for (int y = 0; y + p.height() <= w.height(); ++y)
        for (int x = 0; x + p.width() <= w.width(); ++x) {
            int row = 0;
            while (row < p.height() && rowAt(x, y, row)) ++row;
            if (row == p.height()) return QPoint(x, y);
        }
    return std::nullopt;
}

}  // namespace velto::e2e
