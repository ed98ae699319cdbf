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

// "noWindowList" is optional: only a system without a window list sends it.
Shot::Shot(const channel::Value& reply) : Shot(ReplyFields(reply, "capture")) {
    const channel::Map& m = *reply.asMap();
    const auto it = m.find(QStringLiteral("noWindowList"));
    windowsListed_ = it == m.end() || !it->second.asBool() || !*it->second.asBool();
}

Shot::Shot(const ReplyFields& f)
    : monitor_(f),
      cursor_(double(f.integer("cx")), double(f.integer("cy"))),
      pixels_(f.bytes("pixels")),
      windows_(windowRects(f.integers("windows"))) {
    // Every later use (crop, display) indexes w × h pixels; refuse a frame that cannot hold them.
    constexpr int64_t maxSide = std::numeric_limits<int>::max();
    const int64_t w = this->w(), h = this->h(), pixelCount = pixels_.size() / 4;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || h > pixelCount / w)
        f.fail(QStringLiteral("%1 bytes of pixels do not hold %2 × %3 pixels")
                   .arg(pixels_.size())
                   .arg(w)
                   .arg(h));
}

QRect Shot::cropArea(const QRectF& rect) const {
    const int sw = int(w()), sh = int(h());
    const int x0 = roundClamped(rect.left(), 0, sw - 1);
    const int y0 = roundClamped(rect.top(), 0, sh - 1);
    const int cw = roundClamped(rect.right() - rect.left(), 1, sw - x0);
    const int ch = roundClamped(rect.bottom() - rect.top(), 1, sh - y0);
    return QRect(x0, y0, cw, ch);
}

channel::Bytes Shot::crop(const QRectF& rect) const {
    const QRect a = cropArea(rect);
    if (a == QRect(0, 0, int(w()), int(h())) && pixels_.size() == w() * h() * 4) return pixels_;
    const qsizetype rowBytes = qsizetype(a.width()) * 4;
    QByteArray out(rowBytes * a.height(), Qt::Uninitialized);
    for (int i = 0; i < a.height(); ++i) {
        const qsizetype from = (a.x() + w() * (a.y() + i)) * 4;
        std::memcpy(out.data() + rowBytes * i, pixels_.data() + from, rowBytes);
    }
    return channel::Bytes(std::move(out));
}

}  // namespace velto
