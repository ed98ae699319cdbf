#include "ui/editor/flatten.h"

#include "ui/editor/band_painter.h"

#include <QPainter>
#include <QtConcurrent>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace velto::editor {
namespace {

struct PixelBuffer {
    explicit PixelBuffer(qsizetype size) : bytes(new uchar[size_t(size)]), size(size) {}
    std::unique_ptr<uchar[]> bytes;
    qsizetype size;
};

// The buffer handed out last, painted again once nobody holds it any more: first touching the
// fresh pages of a 33 MB buffer costs more in page faults (90-500 ms here) than painting it.
struct Spare {
    std::mutex lock;
    std::shared_ptr<PixelBuffer> buffer;
    // The size last asked for ahead: a warm-up for an older size (a crop undone before its
    // buffer was ready) must not replace the one the picture needs now.
    qsizetype wanted = 0;

    // Only Spare hands out references, so a count of one cannot grow behind its back.
    bool fits(qsizetype size) const {
        return buffer && buffer->size == size && buffer.use_count() == 1;
    }
};

// Never destroyed: a warm-up may still run on a worker while the process exits.
Spare& spare() {
    static Spare* const instance = new Spare;
    return *instance;
}

std::shared_ptr<PixelBuffer> takeBuffer(qsizetype size) {
    Spare& s = spare();
    const std::lock_guard hold(s.lock);
    if (!s.fits(size)) s.buffer = std::make_shared<PixelBuffer>(size);
    return s.buffer;
}

qsizetype rgbaSize(QSize size) {
    return qsizetype(size.width()) * size.height() * 4;
}

}  // namespace

QImage render(const Step& step) {
    QImage out(step.image.size(), QImage::Format_ARGB32_Premultiplied);
    BandPainter().paint(out, step);
    return out;
}

QFuture<void> prepareRgba(QSize size) {
    const qsizetype bytes = rgbaSize(size);
    if (size.isEmpty()) return QtFuture::makeReadyFuture();
    {
        Spare& s = spare();
        const std::lock_guard hold(s.lock);
        s.wanted = bytes;
        if (s.fits(bytes)) return QtFuture::makeReadyFuture();
    }
    return QtConcurrent::run([bytes] {
        Spare& s = spare();
        {
            const std::lock_guard hold(s.lock);
            if (s.wanted != bytes) return;
        }
        try {
            auto buffer = std::make_shared<PixelBuffer>(bytes);
            std::memset(buffer->bytes.get(), 0, size_t(bytes));  // the page faults, here
            const std::lock_guard hold(s.lock);
            // A held buffer is only let go of here, never written to.
            if (s.wanted == bytes && !s.fits(bytes)) s.buffer = std::move(buffer);
        } catch (const std::bad_alloc&) {
            // The first flattening allocates its own buffer then.
        }
    });
}

void releaseRgba() {
    Spare& s = spare();
    const std::lock_guard hold(s.lock);
    s.buffer.reset();
    s.wanted = 0;
}

bool rgbaReady(QSize size) {
    Spare& s = spare();
    const std::lock_guard hold(s.lock);
    return !size.isEmpty() && s.fits(rgbaSize(size));
}

QImage imageOf(const RgbaPixels& pixels) {
    if (pixels.bytes.empty()) return {};
    return QImage(
        pixels.bytes.data(), pixels.width, pixels.height, qsizetype(pixels.width) * 4,
        QImage::Format_RGBA8888_Premultiplied,
        [](void* held) { delete static_cast<channel::Bytes*>(held); },
        new channel::Bytes(pixels.bytes));
}

// Painted straight into the bytes handed on, so the picture is not copied again. QPainter is
// fastest on its native premultiplied ARGB (on RGBA it blends through conversions); each band
// swaps its channels in place once painted.
RgbaPixels rgba(const Step& step) {
    const int w = step.image.width(), h = step.image.height();
    if (w <= 0 || h <= 0) return {{}, 0, 0};
    const qsizetype size = rgbaSize(step.image.size());
    std::shared_ptr<PixelBuffer> buffer = takeBuffer(size);
    {
        QImage view(buffer->bytes.get(), w, h, qsizetype(w) * 4,
                    QImage::Format_ARGB32_Premultiplied);
        BandPainter().paint(view, step, BandPainter::Output::rgba);
    }
    uchar* bytes = buffer->bytes.get();
    return {channel::Bytes::external(bytes, size, std::move(buffer)), w, h};
}

QImage cropPicture(const Step& step, const QRectF& crop) {
    const QSize size(int(std::round(crop.width())), int(std::round(crop.height())));
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QImage flat = render(step);
    {
        QPainter p(&out);
        p.drawImage(-crop.topLeft(), flat);
    }
    flat = QImage();  // the intermediate goes at once, before the new step is kept
    return out;
}

}  // namespace velto::editor
