/*
 * Turns a text into a glyph path and a blurred halo image once, in the constructor, so that
 * painting only lays the halo down and fills the path over it. The constructor's colour picks the
 * halo's shade, while paint() takes the fill colour anew and leaves the halo as built. Path, box
 * and halo all stay in picture pixels; the painter's transform does the zooming.
 */
#include "ui/editor/label_shape.h"

#include "ui/editor/outline_fill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto::editor {
namespace {

// Glyph outlines are taken at this size and scaled, so fractional sizes stay exact.
constexpr double referenceSize = 200.0;
constexpr double lineHeight = 1.15;
constexpr double blurRadius = 3.0;
// The usual conversion of a blur radius to a Gaussian's standard deviation.
constexpr double blurSigma = blurRadius * 0.57735 + 0.5;

// Weights out to three sigma on each side, divided by their sum so that blurring keeps the overall
// coverage. For blurSigma, about 2.23, r is 7 and the kernel has 15 weights.
std::vector<float> gaussianKernel(double sigma) {
    const int r = int(std::ceil(sigma * 3));
    std::vector<float> k(2 * r + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[i + r] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& v : k) v /= sum;
    return k;
}

// Blurs an 8-bit coverage mask in place, rows then columns.
void blurMask(std::vector<float>& mask, int w, int h, double sigma) {
    const std::vector<float> k = gaussianKernel(sigma);
    const int r = int(k.size() / 2);
    // A Gaussian separates into two one-dimensional passes, 30 products a pixel here instead of
    // 225. The row pass needs its own output, as its neighbours still read the unblurred values.
    // Samples beyond the edge count as zero.
    std::vector<float> tmp(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                const int xx = x + i;
                if (xx >= 0 && xx < w) s += mask[y * w + xx] * k[i + r];
            }
            tmp[y * w + x] = s;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < h) s += tmp[yy * w + x] * k[i + r];
            }
            mask[y * w + x] = s;
        }
}

// Undoes the sRGB curve for a channel of 0 to 255, since luminance weights apply to linear light.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

QFont LabelShape::font(double pixelSize) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setWeight(QFont::Bold);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double LabelShape::luminance(QRgb color) {
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) +
           0.0722 * linear(qBlue(color));
}

// Pure yellow has luminance 0.93 and gets the black halo, pure red 0.21 and the white one.
QRgb LabelShape::haloColor(QRgb color) {
    return luminance(color) > 0.5 ? 0x99000000u : 0x99FFFFFFu;
}

LabelShape::LabelShape(const QString& text, QPointF pos, double fontSize, QRgb color) {
    const QFont f = font(referenceSize);
    const QFontMetricsF m(f);
    const double k = fontSize / referenceSize;
    // The line box is 1.15 × the size high, ascent and descent stretched in proportion.
    const double height = lineHeight * fontSize;
    // Only the ratio of the metrics counts, so the reference size cancels out: ascent 216 and
    // descent 54 with fontSize 20 give a height of 23 and a baseline at 18.4.
    const double baseline = m.ascent() * height / (m.ascent() + m.descent());
    const QPointF topLeft = pos + QPointF(4, 4);
    QPainterPath path;
    path.addText(0, 0, f, text);
    // Points are scaled first and then moved; the path was laid out with its baseline at y = 0,
    // hence the added baseline.
    glyphs_ = QTransform::fromTranslate(topLeft.x(), topLeft.y() + baseline).scale(k, k).map(path);
    box_ = QRectF(topLeft, QSizeF(m.horizontalAdvance(text) * k, height));

    // The halo: the glyphs' coverage, blurred, in the halo colour.
    const int margin = int(std::ceil(blurSigma * 3)) + 1;
    const QRect area =
        glyphs_.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (area.isEmpty()) return;
    QImage coverage(area.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        p.fillPath(glyphs_, Qt::black);
    }
    const int w = area.width(), h = area.height();
    std::vector<float> mask(size_t(w) * h);
    // Read row by row because QImage pads its scan lines to four bytes, while mask has no gaps.
    for (int y = 0; y < h; ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < w; ++x) mask[y * w + x] = row[x] / 255.f;
    }
    blurMask(mask, w, h, blurSigma);
    const QRgb c = haloColor(color);
    halo_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(halo_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = std::clamp(int(std::lround(mask[y * w + x] * qAlpha(c))), 0, 255);
            // Premultiplied, and one value serves all three channels because both halo colours are
            // grey. Coverage 0.5 under the white halo gives a = 77 and v = 77; under the black one
            // v is 0.
            const int v = qRed(c) * a / 255;
            row[x] = qRgba(v, v, v, a);
        }
    }
    haloAt_ = area.topLeft();
}

void LabelShape::paint(QPainter& p, QRgb color, bool copyPath) const {
    if (!halo_.isNull()) {
        // Unscaled at whole pixels smoothing changes nothing, and without it Qt blends the halo
        // in one call instead of handing it to its thread pool.
        const QPointF at = p.transform().map(haloAt_);
        if (p.transform().type() <= QTransform::TxTranslate && at.toPoint() == at)
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(haloAt_, halo_);
    }
    fillOutline(p, copyPath ? privateCopy(glyphs_) : glyphs_, color);
}

// The control points' box encloses the curves without computing their extremes, so it may be
// somewhat larger than the glyphs. Without a halo, haloAt_ holds no real place and must stay out
// of the union.
QRectF LabelShape::reach() const {
    const QRectF glyphs = glyphs_.controlPointRect();
    return halo_.isNull() ? glyphs : glyphs.united(QRectF(haloAt_, QSizeF(halo_.size())));
}

}  // namespace velto::editor
