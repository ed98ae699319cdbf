#include "ui/editor/flatten.h"

#include "ui/editor/band_painter.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <mutex>

namespace velto::editor {
namespace {

struct PixelBuffer {
    explicit PixelBuffer(qsizetype size) : bytes(new uchar[size_t(size)]), size(size) {}
    std::unique_ptr<uchar[]> bytes;
    qsizetype size;
};

// The buffer handed out last, painted again once nobody holds it any more: first touching the
// fresh pages of a 33 MB buffer costs more page faults (90-240 ms here) than painting it.
std::shared_ptr<PixelBuffer> takeBuffer(qsizetype size) {
    static std::mutex lock;
    static std::shared_ptr<PixelBuffer> spare;
    const std::lock_guard hold(lock);
    // Only this function hands out references, so a count of one cannot grow behind our back.
    if (!spare || spare->size != size || spare.use_count() > 1)
        spare = std::make_shared<PixelBuffer>(size);
    return spare;
}

}  // namespace

QImage render(const Step& step) {
    QImage out(step.image.size(), QImage::Format_ARGB32_Premultiplied);
    BandPainter().paint(out, step);
    return out;
}

// Painted straight into the bytes handed on, so the picture is not copied again. QPainter is
// fastest on its native premultiplied ARGB (on RGBA it blends through conversions); each band
// swaps its channels in place once painted.
RgbaPixels rgba(const Step& step) {
    const int w = step.image.width(), h = step.image.height();
    if (w <= 0 || h <= 0) return {{}, 0, 0};
    const qsizetype size = qsizetype(w) * h * 4;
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
