#include "shot.h"

#include "reply_fields.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velto {
namespace {

// Four values per window (left, top, right, bottom); one to three trailing values are ignored.
std::vector<QRectF> windowRects(const std::vector<int64_t>& v) {
    std::vector<QRectF> out;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const QPointF topLeft(double(v[i]), double(v[i + 1]));
        out.emplace_back(topLeft, QPointF(double(v[i + 2]), double(v[i + 3])));
    }
    return out;
}

// Rounds half away from zero and clamps to [lo, hi]; NaN gives lo.
int roundClamped(double v, int lo, int hi) {
    const double r = std::round(v);
    if (!(r >= lo)) return lo;
    if (r > hi) return hi;
    return static_cast<int>(r);
}

}  // namespace

Shot::Shot(const channel::Value& reply) {
    const ReplyFields f(reply, "capture");
    x_ = f.integer("x");
    y_ = f.integer("y");
    w_ = f.integer("w");
    h_ = f.integer("h");
    scale_ = f.number("scale");
    cursor_ = QPointF(double(f.integer("cx")), double(f.integer("cy")));
    pixels_ = f.bytes("pixels");
    windows_ = windowRects(f.integers("windows"));
    // Every later use (crop, display) indexes w × h pixels; refuse a frame that cannot hold them.
    constexpr int64_t maxSide = std::numeric_limits<int>::max();
    const int64_t pixelCount = pixels_.size() / 4;
    if (w_ <= 0 || h_ <= 0 || w_ > maxSide || h_ > maxSide || h_ > pixelCount / w_)
        f.fail(QStringLiteral("%1 bytes of pixels do not hold %2 × %3 pixels")
                   .arg(pixels_.size())
                   .arg(w_)
                   .arg(h_));
}

QRect Shot::cropArea(const QRectF& rect) const {
    const int w = int(w_), h = int(h_);
    const int x0 = roundClamped(rect.left(), 0, w - 1);
    const int y0 = roundClamped(rect.top(), 0, h - 1);
    const int cw = roundClamped(rect.right() - rect.left(), 1, w - x0);
    const int ch = roundClamped(rect.bottom() - rect.top(), 1, h - y0);
    return QRect(x0, y0, cw, ch);
}

channel::Bytes Shot::crop(const QRectF& rect) const {
    const QRect a = cropArea(rect);
    if (a == QRect(0, 0, int(w_), int(h_)) && pixels_.size() == w_ * h_ * 4) return pixels_;
    const qsizetype rowBytes = qsizetype(a.width()) * 4;
    QByteArray out(rowBytes * a.height(), Qt::Uninitialized);
    for (int i = 0; i < a.height(); ++i) {
        const qsizetype from = (a.x() + w_ * (a.y() + i)) * 4;
        std::memcpy(out.data() + rowBytes * i, pixels_.data() + from, rowBytes);
    }
    return channel::Bytes(std::move(out));
}

}  // namespace velto
