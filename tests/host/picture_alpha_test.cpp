// Transparency through the host's own encoders, on pixels as the editor hands them over: a PNG
// keeps its alpha channel, formats without one (JPEG, the clipboard's bitmap) show white where the
// picture is transparent, never the black its premultiplied colour bytes hold.
#include "host/jpeg_encoder.h"
#include "host/pixel_rows.h"
#include "host/png_encoder.h"
#include "ui/editor/annot.h"
#include "ui/editor/flatten.h"
#include "ui/editor/history.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <span>
#include <vector>

namespace velto::host {
namespace {

using editor::Step;

std::vector<uint8_t> pngOf(PngEncoder& encoder, const editor::RgbaPixels& px) {
    std::vector<uint8_t> file;
    if (!encoder.encode(px.bytes.data(), px.width, px.height, true)) return file;
    for (const auto piece : encoder.pieces()) file.insert(file.end(), piece.begin(), piece.end());
    return file;
}

// The colour type byte of the IHDR chunk: 2 for RGB, 6 for RGBA.
int colourType(const std::vector<uint8_t>& png) {
    return png.size() > 25 ? png[25] : -1;
}

// Straight ARGB, as a viewer reads the file.
QImage decoded(std::span<const uint8_t> file) {
    QImage image;
    image.loadFromData(file.data(), int(file.size()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether a colour is within tolerance of another, channel by channel.
bool within(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A crop reaching 10 pixels left, 5 above and beyond the other sides leaves a band outside the
// picture: transparent in the PNG, white in the JPEG and in the clipboard's bitmap.
TEST(PictureAlpha, TheCropBandIsTransparentInPngAndWhiteWithoutAlpha) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 30, 60));
    const QImage cut = editor::cropPicture(Step{picture, {}, 1}, QRectF(-10, -5, 60, 40));
    const editor::RgbaPixels px = editor::rgba(Step{cut, {}, 2});
    ASSERT_EQ(px.width, 60);
    ASSERT_EQ(px.height, 40);
    const QRgb red = qRgb(200, 30, 60);
    const QPoint band[] = {{0, 0}, {9, 20}, {30, 2}, {55, 20}, {30, 38}, {59, 39}};
    const QPoint inside[] = {{10, 5}, {30, 20}, {49, 34}};

    PngEncoder png;
    const std::vector<uint8_t> file = pngOf(png, px);
    EXPECT_EQ(colourType(file), 6);
    const QImage fromPng = decoded(file);
    ASSERT_EQ(fromPng.size(), QSize(60, 40));
    for (const QPoint p : band) EXPECT_EQ(qAlpha(fromPng.pixel(p)), 0) << p.x() << "," << p.y();
    for (const QPoint p : inside) EXPECT_EQ(fromPng.pixel(p), red) << p.x() << "," << p.y();

    JpegEncoder jpeg;
    ASSERT_TRUE(jpeg.encode(px.bytes.data(), px.width, px.height, true));
    const QImage fromJpeg = decoded(jpeg.bytes());
    for (const QPoint p : {QPoint(2, 2), QPoint(57, 37), QPoint(30, 1)})
        EXPECT_TRUE(within(fromJpeg.pixel(p), qRgb(255, 255, 255), 8)) << p.x() << "," << p.y();
    EXPECT_TRUE(within(fromJpeg.pixel(30, 20), red, 8));

    std::vector<uint8_t> bmp(*bmpFileSize(60, 40));
    ASSERT_TRUE(writeBmpFile(px.bytes.data(), 60, 40, true, bmp.data()));
    const QImage fromBmp = decoded(bmp);
    for (const QPoint p : band) EXPECT_EQ(fromBmp.pixel(p), qRgb(255, 255, 255));
    for (const QPoint p : inside) EXPECT_EQ(fromBmp.pixel(p), red);
}

// Premultiplied pixels of every alpha, in both byte orders and through every filter and
// deflater, come back with the same alpha and the colour Qt itself unpremultiplies to.
TEST(PictureAlpha, PngKeepsAlphaThroughEverySetting) {
    const int w = 301, h = 77;
    QImage straight(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            straight.setPixel(x, y, qRgba(x * 7, y * 3 + x, 255 - x, (x + y * 5) % 256));
    const QImage rgba = straight.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage bgra = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = rgba.convertToFormat(QImage::Format_ARGB32);
    for (const PngSettings& settings :
         {PngSettings{}, PngSettings{1, false, PngFilter::perRow, 2, Deflater::zlib},
          PngSettings{6, true, PngFilter::up, 1, Deflater::zlib},
          PngSettings{1, false, PngFilter::up, 1}}) {
        PngEncoder encoder(settings);
        for (const bool isRgba : {true, false}) {
            const QImage& source = isRgba ? rgba : bgra;
            ASSERT_TRUE(encoder.encode(source.constBits(), w, h, isRgba));
            std::vector<uint8_t> file;
            for (const auto piece : encoder.pieces())
                file.insert(file.end(), piece.begin(), piece.end());
            const QImage back = decoded(file);
            ASSERT_EQ(back.size(), QSize(w, h));
            int alphaOff = 0, colourOff = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QRgb got = back.pixel(x, y), want = expected.pixel(x, y);
                    alphaOff += qAlpha(got) != qAlpha(want);
                    colourOff += qAlpha(want) > 0 && !within(got, want, 1);
                }
            EXPECT_EQ(alphaOff, 0) << int(settings.filter) << (isRgba ? " RGBA" : " BGRA");
            EXPECT_EQ(colourOff, 0) << int(settings.filter) << (isRgba ? " RGBA" : " BGRA");
        }
    }
}

// A transparent PNG opened, an arrow drawn in one corner, saved: away from the arrow every
// alpha byte is the file's own, opaque pixels keep their colour exactly, and translucent ones
// within what premultiplied editing keeps of them.
TEST(PictureAlpha, ATransparentPngOpenedAnnotatedAndSavedKeepsItsAlpha) {
    const int w = 256, h = 96;
    QImage source(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int alpha = y < 32 ? x : y < 64 ? 255 : (x * 3) % 256;
            source.setPixel(x, y, qRgba((x * 5) % 256, (y * 9) % 256, 128, alpha));
        }
    QByteArray original;
    QBuffer buffer(&original);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    QImage opened;
    ASSERT_TRUE(opened.loadFromData(original));  // as the editor reads a file

    const QRect touched(200, 60, 56, 36);  // the arrow, its head and its anti-aliasing
    auto arrow =
        std::make_shared<editor::Arrow>(qRgb(220, 0, 0), 4, QPointF(212, 70), QPointF(246, 88));
    const editor::RgbaPixels px = editor::rgba(Step{opened, {arrow}, 1});
    PngEncoder encoder;
    const std::vector<uint8_t> file = pngOf(encoder, px);
    EXPECT_EQ(colourType(file), 6);
    const QImage saved = decoded(file);
    ASSERT_EQ(saved.size(), source.size());

    int untouched = 0, alphaOff = 0, opaqueOff = 0, worstHalf = 0, worstAny = 0, drawn = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = source.pixel(x, y), b = saved.pixel(x, y);
            if (touched.contains(x, y)) {
                drawn += a != b;
                continue;
            }
            ++untouched;
            alphaOff += qAlpha(a) != qAlpha(b);
            if (qAlpha(a) == 0) continue;
            const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            if (qAlpha(a) == 255) opaqueOff += diff != 0;
            if (qAlpha(a) >= 128) worstHalf = std::max(worstHalf, diff);
            worstAny = std::max(worstAny, diff);
        }
    std::cout << "untouched pixels " << untouched << ", alpha bytes differing " << alphaOff
              << ", opaque pixels differing " << opaqueOff
              << ", largest colour difference at alpha >= 128: " << worstHalf
              << ", at any alpha > 0: " << worstAny << "\n";
    EXPECT_EQ(alphaOff, 0);
    EXPECT_EQ(opaqueOff, 0);
    EXPECT_LE(worstHalf, 1);
    EXPECT_GT(drawn, 50) << "the arrow is not in the file";
}

}  // namespace
}  // namespace velto::host
