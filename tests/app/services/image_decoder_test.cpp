/*
 * Checks decoding of raw BGRA bytes and of image files. Small pictures are encoded in memory, then
 * damaged, extended or given an embedded thumbnail, and written to a temporary folder for the
 * decoder to read. Whole pictures must come back with their size and colour, and the rest must
 * throw ImageError instead of giving a partial picture.
 */
#include "services/image_decoder.h"

#include "support/wait_for.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Red grows with x and green with y, so a position can be told by its colour: at x = 63 of 64, red
// is 63 × 255 / 64 = 251.
QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A JPEG carrying another whole JPEG (with its own end marker) in an APP1 segment, as cameras
// store their thumbnails.
QByteArray withThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail) {
    // The segment's length counts its own two bytes and is written high byte first, so the
    // thumbnail must stay below 64 KB.
    const qsizetype length = thumbnail.size() + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    // The segment goes right after the two-byte start marker.
    return jpeg.left(2) + app1 + thumbnail + jpeg.mid(2);
}

TEST(DecodeBgraTest, WrapsTheSharedBytes) {
    // Bytes run blue, green, red, alpha; −1 is an alpha of 255.
    const char raw[] = {1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1};
    auto pixels = std::make_unique<channel::Bytes>(QByteArray(raw, sizeof raw));
    const uint8_t* data = pixels->data();
    const QImage image = test::waitFor(decodeBgra(*pixels, 2, 2));
    // Dropping the source shows that the image itself keeps the bytes alive, and the equal pointer
    // shows they were not copied.
    pixels.reset();
    EXPECT_EQ(image.constBits(), data);
    EXPECT_EQ(image.pixel(0, 0), qRgb(3, 2, 1));
    EXPECT_EQ(image.pixel(1, 1), qRgb(12, 11, 10));
    // 2 × 2 pixels need 16 bytes, so 15 are refused. An empty picture is refused too, although its
    // 0 bytes match its size.
    EXPECT_THROW(test::waitFor(decodeBgra(channel::Bytes(QByteArray(15, 0)), 2, 2)), ImageError);
    EXPECT_THROW(test::waitFor(decodeBgra({}, 0, 0)), ImageError);
}

TEST(DecodeFileTest, DecodesWholeFilesAndRefusesCutOrForeignOnes) {
    const QImage source = gradient(64, 48);
    const QByteArray png = encoded(source, "png"), jpeg = encoded(source, "jpeg");
    const QByteArray camera = withThumbnail(jpeg, encoded(gradient(8, 6), "jpeg"));
    const std::vector<std::tuple<const char*, QByteArray, bool>> cases{
        {"png", png, true},
        {"jpeg", jpeg, true},
        {"jpeg followed by other data", jpeg + QByteArray(300, '\x11'), true},
        {"jpeg with a thumbnail", camera, true},
        {"png cut", png.left(png.size() / 2), false},
        {"jpeg cut", jpeg.left(jpeg.size() * 9 / 10), false},
        {"jpeg with a thumbnail, cut", camera.left(camera.size() - jpeg.size() / 10), false},
        {"garbage", QByteArray(5000, '\x5a'), false},
        {"empty", QByteArray(), false},
    };
    QTemporaryDir dir;
    for (const auto& [what, data, decodes] : cases) {
        // The names have no suffix, so the format has to come from the contents.
        const QString file = dir.filePath(what);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Closed first, so that all bytes are on disk before the decoder opens the file.
        f.close();
        if (!decodes) {
            EXPECT_THROW(test::waitFor(decodeFile(file)), ImageError) << what;
            continue;
        }
        const QImage image = test::waitFor(decodeFile(file));
        EXPECT_EQ(image.size(), source.size()) << what;
        // JPEG is lossy, hence the tolerance of 8. The size above also rules out the 8 × 6
        // thumbnail.
        EXPECT_NEAR(qRed(image.pixel(63, 0)), qRed(source.pixel(63, 0)), 8) << what;
    }
    EXPECT_THROW(test::waitFor(decodeFile(dir.filePath("missing.png"))), ImageError);
}

}  // namespace
}  // namespace velto
