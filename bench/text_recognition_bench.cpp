// "Copy text" on a 1920 × 1080 screenshot of a text-heavy window: a document of about 3,000 words
// in a 15-pixel sans, with a title bar, a side panel and a status line, as a screen shows it.
// Prints, for the first call (which loads the languages) and for the calls after it: the wall time
// and the processor time of all threads (user + system). On a busy machine the wall time stretches
// while the processor time holds, so the time on two idle processors is also given as processor
// time over two, against the aim of 1.5 s. Then the characters found and how many of the
// document's words came back.
#include "median_time.h"
#include "services/text_recognizer.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int runs = 5;
constexpr double aimMs = 1500;

const char* const sentences[] = {
    "The quarterly report lists every delivery made to the northern depots since March.",
    "Les livraisons du mois dernier ont été retardées par la grève des transporteurs.",
    "Open the settings, choose a folder for the captures and press Save to keep them.",
    "Chaque fichier garde sa date, son heure et le nom de la personne qui l'a créé.",
    "Memory use stays below two hundred megabytes while the picture is being edited.",
    "Le tableau suivant compare les temps de réponse mesurés sur trois machines.",
};

QStringList words(const QString& text) {
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    QStringList out;
    for (const QString& w : text.toLower().split(nonLetters, Qt::SkipEmptyParts))
        if (w.size() >= 3) out << w;
    return out;
}

QImage textWindow(QString& written) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF3, 0xF4, 0xF6));
    QPainter p(&image);
    p.fillRect(0, 0, 1920, 36, QColor(0x2B, 0x2D, 0x31));
    p.fillRect(0, 36, 280, 1020, QColor(0xE4, 0xE6, 0xEA));
    p.fillRect(0, 1056, 1920, 24, QColor(0xD0, 0xD3, 0xD8));
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(16, 0, 800, 36), Qt::AlignVCenter, QStringLiteral("Rapport trimestriel.odt"));
    p.setPen(QColor(0x20, 0x20, 0x20));
    for (int i = 0; i < 44; ++i)
        p.drawText(QRect(20, 48 + i * 22, 250, 22), Qt::AlignVCenter,
                   QStringLiteral("Section %1").arg(i + 1));
    int n = 0;
    for (int y = 48; y + 20 < 1050; y += 21) {
        QString line;
        while (line.size() < 170) line += QString::fromUtf8(sentences[n++ % 6]) + QLatin1Char(' ');
        p.drawText(QRect(300, y, 1600, 21), Qt::AlignVCenter, line);
        written += line + QLatin1Char('\n');
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto recognizer = velto::platformTextRecognizer();
    if (!recognizer) {
        std::printf("no text recognition on this platform\n");
        return 0;
    }
    QString written;
    const QImage shot = textWindow(written);
    std::optional<QString> found;
    const QStringList languages{QStringLiteral("fra"), QStringLiteral("eng")};
    const double firstCpuStart = velto::bench::processCpuMs();
    const auto first =
        velto::bench::timesMs(1, [&] { found = recognizer->recognize(shot, languages); });
    const double firstCpuMs = velto::bench::processCpuMs() - firstCpuStart;
    const std::optional<QString> firstFound = found;
    const double cpuStart = velto::bench::processCpuMs();
    const auto t =
        velto::bench::timesMs(runs, [&] { found = recognizer->recognize(shot, languages); });
    const double cpuMs = (velto::bench::processCpuMs() - cpuStart) / runs;
    double load[1] = {0};
    getloadavg(load, 1);
    if (!found) {
        std::printf("recognition failed\n");
        return 1;
    }
    const QStringList want = words(written), got = words(*found);
    int hits = 0;
    for (const QString& w : want) hits += got.contains(w);
    std::printf("text recognition, 1920x1080 text-heavy window, %d processors\n",
                QThread::idealThreadCount());
    std::printf("  first call (loads the languages): wall %.0f ms, processor %.0f ms\n",
                first.median, firstCpuMs);
    std::printf(
        "  later calls: wall median %.0f ms (min %.0f, max %.0f; %d runs), processor %.0f ms"
        " per run; load average %.1f\n",
        t.median, t.min, t.max, runs, cpuMs, load[0]);
    const char* verdict = t.median < aimMs    ? "met"
                          : cpuMs / 2 < aimMs ? "not met here, within reach of the processor time"
                                              : "not met";
    std::printf("  on 2 idle processors: at least %.0f ms (processor time / 2); aim %.0f ms: %s\n",
                cpuMs / 2, aimMs, verdict);
    std::printf("  characters found: %lld; words found: %d of %lld (%.1f %%)\n",
                static_cast<long long>(found->size()), hits, static_cast<long long>(want.size()),
                100.0 * hits / want.size());
    std::printf("  later calls read the same text as the first: %s\n",
                firstFound == found ? "yes" : "no");
    return 0;
}
