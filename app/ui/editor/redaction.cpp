#include "ui/editor/redaction.h"

#include <algorithm>
#include <array>

namespace velto::editor {
namespace {

constexpr int maxOffset = 12;  // per channel, either way
// Colours drawn before a block settles for one that some of its pixels share: only a nearly
// transparent block, whose few possible colours it may all hold, ever runs out.
constexpr int maxDraws = 64;

quint64 splitMix(quint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Block {
    QRect area;
    std::array<quint64, 4> sum{};  // a, r, g, b of the premultiplied pixels
};

Block summed(const QImage& region, QRect area) {
    Block b{area, {}};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(region.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = row[x];
            b.sum[0] += qAlpha(c);
            b.sum[1] += qRed(c);
            b.sum[2] += qGreen(c);
            b.sum[3] += qBlue(c);
        }
    }
    return b;
}

bool occurs(const QImage& region, QRect area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(region.constScanLine(y));
        if (std::find(row + area.left(), row + area.right() + 1, colour) != row + area.right() + 1)
            return true;
    }
    return false;
}

// The block's average moved by a random offset, premultiplied (no channel above alpha); drawn
// again until it matches no pixel of the block.
QRgb blockColour(const QImage& region, const Block& b, quint64 seed) {
    const quint64 n = quint64(b.area.width()) * b.area.height();
    const int a = int((b.sum[0] + n / 2) / n);
    if (a == 0) return 0;
    const int mean[3] = {int((b.sum[1] + n / 2) / n), int((b.sum[2] + n / 2) / n),
                         int((b.sum[3] + n / 2) / n)};
    quint64 state = seed;
    QRgb colour = 0;
    for (int draw = 0; draw < maxDraws; ++draw) {
        state = splitMix(state);
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const int offset = int((state >> (16 * i)) % (2 * maxOffset + 1)) - maxOffset;
            c[i] = std::clamp(mean[i] + offset, 0, a);
        }
        colour = qRgba(c[0], c[1], c[2], a);
        if (!occurs(region, b.area, colour)) break;
    }
    return colour;
}

}  // namespace

QImage mosaicOf(const QImage& source, int block, quint64 seed) {
    const QImage region = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(region.size(), QImage::Format_ARGB32_Premultiplied);
    for (int by = 0; by * block < region.height(); ++by)
        for (int bx = 0; bx * block < region.width(); ++bx) {
            const QRect area = QRect(bx * block, by * block, block, block) & region.rect();
            const quint64 blockSeed = splitMix(seed ^ ((quint64(by) << 32) | quint64(bx)));
            const QRgb colour = blockColour(region, summed(region, area), blockSeed);
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
                std::fill(row + area.left(), row + area.right() + 1, colour);
            }
        }
    return out;
}

std::shared_ptr<Redact> redactionOf(const QImage& flat, const QRectF& rect, int block,
                                    quint64 seed) {
    const QRect area = rect.toAlignedRect() & flat.rect();
    if (area.isEmpty()) return nullptr;
    return std::make_shared<Redact>(area, mosaicOf(flat.copy(area), block, seed), block);
}

}  // namespace velto::editor
