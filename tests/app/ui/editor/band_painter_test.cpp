// The flattening painted in bands on several threads, the translucent fill through a layer and
// the reused RGBA buffer, each against the plain painting it stands in for, pixel for pixel.
#include "ui/editor/band_painter.h"
#include "ui/editor/annot_painter.h"
#include "ui/editor/flatten.h"
#include "ui/editor/outline_fill.h"

#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace velto::editor {
namespace {

constexpr QRgb red = 0xFFE53935;
constexpr QRgb blue = 0xFF2F6BFF;

// A picture whose every pixel differs from its neighbours, so a shifted row would show.
QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, x ^ y));
    return image;
}

std::shared_ptr<Stroke> wave(QRgb color, double width, bool highlighter, double top) {
    auto s = std::make_shared<Stroke>(color, width, QPointF(10, top), highlighter);
    for (int k = 1; k < 200; ++k) s->points.push_back({10.0 + k, top + 90 * std::sin(k / 17.0)});
    return s;
}

// Every kind of annotation, most of them across several band edges of a 300-row picture.
Step scene() {
    auto loop = std::make_shared<Stroke>(highlighterColor(blue), 35.2, QPointF(20, 40), true);
    loop->points = {{20, 40}, {200, 250}, {200, 60}, {20, 260}};
    return Step{pattern(240, 300),
                {wave(red, 3, false, 100), loop, wave(highlighterColor(red), 19.2, true, 180),
                 std::make_shared<Arrow>(blue, 11, QPointF(230, 10), QPointF(15, 290)),
                 std::make_shared<Box>(0xFF1FA35B, 6, QRectF(40.5, 97.25, 150, 110)),
                 std::make_shared<Label>(0xFFFFFFFF, 11, QPointF(30, 125), QStringLiteral("Bande")),
                 std::make_shared<Stroke>(highlighterColor(red), 9.6, QPointF(120, 149), true)}};
}

// One painter over the whole picture, as the canvas draws it.
QImage painted(const Step& step) {
    QImage out(step.image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(QPointF(0, 0), step.image);
    for (const AnnotPtr& a : step.annots) paintAnnot(p, *a);
    return out;
}

TEST(BandPainter, BandsGiveThePixelsOfOnePainter) {
    const Step step = scene();
    const QImage expected = painted(step);
    for (int bands : {1, 2, 3, 7, 300}) {
        QImage out(step.image.size(), QImage::Format_ARGB32_Premultiplied);
        BandPainter(bands).paint(out, step);
        EXPECT_EQ(out, expected) << bands << " bands";

        BandPainter(bands).paint(out, step, BandPainter::Output::rgba);
        out.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(out, expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied))
            << bands << " bands, RGBA";
    }
}

TEST(BandPainter, TranslucentLayerGivesThePixelsOfQtsOwnFill) {
    const std::shared_ptr<Stroke> stroke = wave(highlighterColor(red), 19.2, true, 100);
    (void)prepareAnnot(*stroke);  // makes its outline
    const QPainterPath& outline = stroke->outline;
    const struct {
        const char* name;
        QTransform transform;
    } cases[] = {{"unscaled", {}},
                 {"between pixels", QTransform::fromTranslate(0.3, -7.7)},
                 {"fitted", QTransform::fromScale(0.37, 0.37)},
                 {"turned", QTransform().translate(60, -20).rotate(30).scale(1.3, 1.3)}};
    for (const auto& c : cases) {
        QImage viaQt = pattern(240, 200).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage viaLayer = viaQt;
        for (QImage* image : {&viaQt, &viaLayer}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            if (image == &viaQt)
                p.fillPath(outline, QColor::fromRgba(stroke->color));
            else
                fillOutline(p, outline, stroke->color);
        }
        EXPECT_EQ(viaLayer, viaQt) << c.name;
    }
}

TEST(BandPainter, RgbaBufferIsReusedOnlyOnceLetGo) {
    const Step step = scene();
    RgbaPixels first = rgba(step);
    const QByteArray firstBytes(reinterpret_cast<const char*>(first.bytes.data()),
                                first.bytes.size());
    RgbaPixels second = rgba(Step{pattern(240, 300), {}});
    EXPECT_NE(second.bytes.data(), first.bytes.data());
    EXPECT_EQ(std::memcmp(first.bytes.data(), firstBytes.constData(), firstBytes.size()), 0);

    const uint8_t* kept = second.bytes.data();
    first = {};
    second = {};
    const RgbaPixels third = rgba(step);
    EXPECT_EQ(third.bytes.data(), kept);
    EXPECT_EQ(std::memcmp(third.bytes.data(), firstBytes.constData(), firstBytes.size()), 0);
}

TEST(BandPainter, PreparingABufferLeavesHeldPixelsAlone) {
    const Step step = scene();
    prepareRgba(step.image.size()).waitForFinished();
    const RgbaPixels held = rgba(step);
    const QByteArray heldBytes(reinterpret_cast<const char*>(held.bytes.data()), held.bytes.size());
    prepareRgba(step.image.size()).waitForFinished();
    const RgbaPixels other = rgba(Step{pattern(240, 300), {}});
    EXPECT_NE(other.bytes.data(), held.bytes.data());
    EXPECT_EQ(std::memcmp(held.bytes.data(), heldBytes.constData(), heldBytes.size()), 0);
}

// A warm-up for a size no longer wanted (a crop undone at once) that ends late does not replace
// the buffer for the size wanted now.
TEST(BandPainter, TheSizePreparedLastWins) {
    const QSize now(240, 300), earlier(3840, 2160);
    prepareRgba(now).waitForFinished();
    prepareRgba(earlier);
    prepareRgba(now);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(now));
    EXPECT_FALSE(rgbaReady(earlier));
}

}  // namespace
}  // namespace velto::editor
