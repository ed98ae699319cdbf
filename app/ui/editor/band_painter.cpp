/*
 * Fills a picture-sized image with a step by cutting its rows into bands that a few threads work
 * through. paint() gathers everything the threads share in one Job, having every annotation
 * prepared first because the bands only read those outlines. The calling thread and its helpers
 * then run the same loop, taking band indices from an atomic counter until none remain. A failed
 * allocation is recorded in the Job and thrown again only after every helper has been joined.
 */
#include "ui/editor/band_painter.h"

#include "ui/editor/annot_painter.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velto::editor {
namespace {

constexpr int minBandRows = 64;
constexpr int maxThreads = 8;

struct Job {
    uchar* bits = nullptr;  // the target's rows, taken once: QImage::bits() may detach
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    const Step* step = nullptr;
    std::vector<QRectF> reach;  // per annotation, picture pixels
    BandPainter::Output output = BandPainter::Output::argb;
    int bands = 1;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
};

// 0xAARRGGBB to R, G, B, A bytes.
inline quint32 toRgba(quint32 v) {
    // Alpha and green stay in place while red and blue change sides: 0x80112233 becomes
    // 0x80332211, stored as the bytes 11 22 33 80.
    return qToLittleEndian((v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
}

void swapToRgba(quint32* px, qsizetype n) {
    // Blocks of a fixed length, which the compiler turns into vector code at -O2.
    constexpr qsizetype block = 16;
    qsizetype i = 0;
    for (; i + block <= n; i += block)
        for (qsizetype k = 0; k < block; ++k) px[i + k] = toRgba(px[i + k]);
    for (; i < n; ++i) px[i] = toRgba(px[i]);
}

uchar* row(const Job& job, int y) {
    return job.bits + y * job.stride;
}

void paintBand(const Job& job, int index) {
    // Each band ends where the next begins, so no row is missed or shared: 100 rows in 3 bands
    // give 0–33, 33–66 and 66–100. The 64-bit product cannot overflow.
    const int top = int(qint64(job.height) * index / job.bands);
    const int bottom = int(qint64(job.height) * (index + 1) / job.bands);
    QImage band(row(job, top), job.width, bottom - top, job.stride,
                QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    {
        QPainter p(&band);
        p.translate(0, -top);
        p.drawImage(QPointF(0, 0), job.step->image);
        const PathUse use = job.bands > 1 ? PathUse::copied : PathUse::kept;
        for (size_t i = 0; i < job.step->annots.size(); ++i) {
            // Touching a band's edge counts as reaching it; an annotation across a border is
            // painted in both bands, each keeping its own rows.
            const QRectF& r = job.reach[i];
            if (r.bottom() >= top && r.top() <= bottom) paintAnnot(p, *job.step->annots[i], use);
        }
    }
    if (job.output == BandPainter::Output::rgba) {
        for (int y = top; y < bottom; ++y)
            swapToRgba(reinterpret_cast<quint32*>(row(job, y)), job.width);
    }
}

void work(Job& job) {
    // The atomic increment hands each index to one thread. An exception leaving a helper thread
    // would end the process, so bad_alloc becomes a flag that also stops further bands.
    for (int i; !job.failed && (i = job.next++) < job.bands;) {
        try {
            paintBand(job, i);
        } catch (const std::bad_alloc&) {
            job.failed = true;
        }
    }
}

int threadCount() {
    return std::clamp(int(std::thread::hardware_concurrency()), 1, maxThreads);
}

}  // namespace

int BandPainter::bandCount(int height) const {
    // With 8 threads, 1080 rows give min(16, 16) = 16 bands and 600 rows give 9; 50 rows give 0,
    // raised to 1.
    const int wanted = bands_ > 0 ? bands_ : std::min(2 * threadCount(), height / minBandRows);
    return std::clamp(wanted, 1, std::max(1, height));
}

void BandPainter::paint(QImage& target, const Step& step, Output output) const {
    if (target.isNull()) return;
    Job job;
    job.bits = target.bits();
    job.stride = target.bytesPerLine();
    job.width = target.width();
    job.height = target.height();
    job.step = &step;
    job.output = output;
    job.bands = bandCount(job.height);
    // Outlines are made here, before any band reads them.
    job.reach.reserve(step.annots.size());
    for (const AnnotPtr& a : step.annots) job.reach.push_back(prepareAnnot(*a));

    const int threads = std::min(job.bands, threadCount());
    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t) helpers.emplace_back([&job] { work(job); });
    } catch (const std::system_error&) {
        // Without more threads the remaining bands are painted here.
    }
    work(job);
    // The helpers hold a reference to the local job, so they must finish before it goes.
    for (std::thread& h : helpers) h.join();
    if (job.failed) throw std::bad_alloc();
}

}  // namespace velto::editor
