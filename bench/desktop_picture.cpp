#include "desktop_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace velto::bench {

namespace {

// A small fixed generator, so every run and machine draws the same picture.
class Random {
public:
    uint32_t next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }
    int below(int n) { return int(next() % uint32_t(n)); }

private:
    uint32_t _state = 2463534242u;
};

const QStringList kWords = {"const",       "auto",    "return",   "if",        "for",    "while",
                            "std::vector", "int",     "bool",     "pixels",    "stride", "QString",
                            "static_cast", "nullptr", "template", "void",      "size_t", "width",
                            "height",      "buffer",  "encode",   "namespace", "struct", "true",
                            "false",       "the",     "and",      "of",        "window", "capture",
                            "screen",      "monitor", "picture",  "settings",  "folder"};

QString wordsLine(Random& random, int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) words << kWords[random.below(int(kWords.size()))];
    return words.join(' ');
}

void drawWallpaper(QPainter& p, const QRect& area) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(24, 44, 92));
    gradient.setColorAt(0.55, QColor(88, 64, 140));
    gradient.setColorAt(1, QColor(230, 120, 90));
    p.fillRect(area, gradient);
    QRadialGradient glow(area.width() * 0.7, area.height() * 0.3, area.height() * 0.6);
    glow.setColorAt(0, QColor(255, 220, 180, 90));
    glow.setColorAt(1, QColor(255, 220, 180, 0));
    p.fillRect(area, glow);
}

// Frame, shadow and title bar with its three buttons; returns the client area.
QRect drawWindow(QPainter& p, const QRect& frame, const QString& title, bool dark) {
    for (int i = 1; i <= 12; ++i) {
        p.fillRect(frame.adjusted(-i, -i + 4, i, i + 4), QColor(0, 0, 0, 10));
    }
    const QColor body = dark ? QColor(30, 31, 36) : QColor(250, 250, 252);
    const QColor bar = dark ? QColor(44, 45, 52) : QColor(226, 228, 234);
    p.fillRect(frame, body);
    const QRect titleBar(frame.left(), frame.top(), frame.width(), 44);
    p.fillRect(titleBar, bar);
    p.setPen(dark ? QColor(220, 220, 225) : QColor(40, 40, 45));
    p.setFont(QFont("DejaVu Sans", 13));
    p.drawText(titleBar.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    const QColor buttons[3] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(buttons[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(frame.right() - 30 - i * 30, frame.top() + 22), 8, 8);
    }
    p.setPen(dark ? QColor(70, 70, 80) : QColor(190, 190, 200));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    return frame.adjusted(1, 45, -1, -1);
}

void drawCodeEditor(QPainter& p, const QRect& client, Random& random) {
    p.fillRect(client.left(), client.top(), 70, client.height(), QColor(36, 37, 43));
    QFont mono("DejaVu Sans Mono", 12);
    p.setFont(mono);
    const QColor colours[4] = {QColor(198, 120, 221), QColor(97, 175, 239), QColor(171, 178, 191),
                               QColor(152, 195, 121)};
    const int lineHeight = 24;
    for (int line = 0; client.top() + (line + 1) * lineHeight < client.bottom(); ++line) {
        const int y = client.top() + 8 + line * lineHeight;
        p.setPen(QColor(95, 100, 110));
        p.drawText(QRect(client.left(), y, 60, lineHeight), Qt::AlignRight,
                   QString::number(line + 1));
        int x = client.left() + 90 + 28 * random.below(5);
        for (int token = random.below(9); token > 0 && x < client.right() - 200; --token) {
            const QString word = kWords[random.below(int(kWords.size()))];
            p.setPen(colours[random.below(4)]);
            p.drawText(x, y + 17, word);
            x += p.fontMetrics().horizontalAdvance(word + ' ');
        }
    }
}

// Wallpapers are photos: their gradients carry a little grain.
void addGrain(QImage& image, Random& random) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = random.below(5) - 2;
            const QRgb c = row[x];
            row[x] =
                qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                     std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
}

void drawPhoto(QImage& image, const QRect& area, Random& random) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double u = double(x - area.left()) / area.width();
            const double v = double(y - area.top()) / area.height();
            const double sky = 1.0 - v;
            const double hill = 0.5 + 0.5 * std::sin(u * 9.0 + std::sin(v * 4.0) * 2.0);
            const int noise = random.below(17) - 8;
            const int r = std::clamp(int(60 + 120 * sky + 50 * hill) + noise, 0, 255);
            const int g = std::clamp(int(90 + 90 * sky + 80 * hill * v) + noise, 0, 255);
            const int b = std::clamp(int(120 + 120 * sky - 60 * hill * v) + noise, 0, 255);
            row[x] = qRgb(r, g, b);
        }
    }
}

void drawDocument(QPainter& p, const QRect& client, Random& random) {
    p.fillRect(client.left(), client.top(), client.width(), 56, QColor(240, 241, 245));
    p.fillRect(client.adjusted(140, 12, -140, 0).left(), client.top() + 12, client.width() - 280,
               32, Qt::white);
    p.setPen(QColor(30, 30, 35));
    p.setFont(QFont("DejaVu Serif", 26, QFont::Bold));
    p.drawText(client.left() + 80, client.top() + 130, "Screen capture on the desktop");
    p.setFont(QFont("DejaVu Sans", 12));
    for (int line = 0; line < 22; ++line) {
        p.drawText(client.left() + 80, client.top() + 180 + line * 26, wordsLine(random, 14));
    }
}

void drawTerminal(QPainter& p, const QRect& client, Random& random) {
    p.setFont(QFont("DejaVu Sans Mono", 11));
    for (int y = client.top() + 20; y < client.bottom() - 10; y += 21) {
        p.setPen(random.below(5) == 0 ? QColor(120, 220, 120) : QColor(200, 200, 200));
        p.drawText(client.left() + 12, y, "$ " + wordsLine(random, 1 + random.below(12)));
    }
}

void drawTaskBar(QPainter& p, const QRect& bar, Random& random) {
    p.fillRect(bar, QColor(20, 20, 26, 235));
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 14; ++i) {
        QLinearGradient icon(0, bar.top() + 16, 0, bar.bottom() - 16);
        icon.setColorAt(0, QColor::fromHsv(random.below(360), 160, 240));
        icon.setColorAt(1, QColor::fromHsv(random.below(360), 200, 150));
        p.setBrush(icon);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(bar.left() + 24 + i * 84, bar.top() + 16, 64, 64), 14, 14);
    }
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 14));
    p.drawText(bar.adjusted(0, 0, -30, 0), Qt::AlignRight | Qt::AlignVCenter, "14:07  15/12/2025");
}

}  // namespace

QImage desktopPicture() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    Random random;
    {
        QPainter p(&image);
        drawWallpaper(p, image.rect());
        p.end();
        addGrain(image, random);
        p.begin(&image);
        drawCodeEditor(p, drawWindow(p, QRect(60, 60, 1900, 1500), "editor.cpp", true), random);
        const QRect browser = drawWindow(p, QRect(1700, 140, 2000, 1560), "Document", false);
        drawDocument(p, browser, random);
        p.end();
        drawPhoto(image, QRect(browser.left() + 80, browser.top() + 780, 1500, 680), random);
        p.begin(&image);
        drawTerminal(p, drawWindow(p, QRect(900, 1280, 1500, 700), "Terminal", true), random);
        drawTaskBar(p, QRect(0, image.height() - 96, image.width(), 96), random);
    }
    return image;
}

}  // namespace velto::bench
