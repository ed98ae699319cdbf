#include "host/x11/clipboard_writer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "host/pixel_rows.h"
#include "tests/host/test_pictures.h"

namespace velto::host {
namespace {

// Another program reads the clipboard with xclip while this process keeps serving it: the event
// loop must run until xclip is done.
QByteArray readClipboard(const QString& target) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        ADD_FAILURE() << "xclip did not finish reading " << target.toStdString();
        return {};
    }
    EXPECT_EQ(xclip.exitCode(), 0) << "xclip failed on " << target.toStdString() << ": "
                                   << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput();
}

std::span<const uint8_t> asBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

QByteArray bmpFile(const std::vector<uint8_t>& bgra, int w, int h) {
    QByteArray file(qsizetype(*bmpFileSize(w, h)), Qt::Uninitialized);
    EXPECT_TRUE(writeBmpFile(bgra.data(), w, h, false, reinterpret_cast<uint8_t*>(file.data())));
    return file;
}

void expectClipboardHolds(const std::vector<uint8_t>& bgra, int w, int h) {
    const auto png = test::decodePng(asBytes(readClipboard("image/png")));
    ASSERT_TRUE(png) << "image/png is not a valid PNG";
    EXPECT_EQ(png->w, w);
    EXPECT_EQ(png->h, h);
    EXPECT_TRUE(png->rgb == test::expectedRgb(bgra)) << "image/png pixels differ";
    EXPECT_TRUE(readClipboard("image/bmp") == bmpFile(bgra, w, h)) << "image/bmp differs";
}

Picture pictureOf(const std::vector<uint8_t>& pixels, int w, int h, bool rgba = false) {
    const QByteArray bytes(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size()));
    return {channel::Bytes(bytes), w, h, rgba};
}

class ClipboardWriterTest : public testing::Test {
protected:
    SharedPng _png;
    ClipboardWriter _writer{_png};
};

TEST_F(ClipboardWriterTest, OffersALargePictureAsPngAndBmpToOtherPrograms) {
    // 1920 × 1080 is about 6 MB of bitmap: served in increments, not in one property.
    const int w = 1920, h = 1080;
    const auto bgra = test::makeBgraPicture(w, h, 21);
    ASSERT_TRUE(_writer.copyImage(pictureOf(bgra, w, h)));

    const QByteArray targets = readClipboard("TARGETS");
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
    expectClipboardHolds(bgra, w, h);

    const QByteArray bmp = readClipboard("image/bmp");
    ASSERT_GE(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp.size(), 54 + h * 5760);  // 1920 × 3 bytes is already a multiple of 4
}

TEST_F(ClipboardWriterTest, BgraAndRgbaOfTheSamePictureGiveIdenticalBytes) {
    const int w = 333, h = 101;  // odd width: padded bitmap rows
    const auto bgra = test::makeBgraPicture(w, h, 8);
    ASSERT_TRUE(_writer.copyImage(pictureOf(bgra, w, h)));
    const QByteArray pngFromBgra = readClipboard("image/png");
    const QByteArray bmpFromBgra = readClipboard("image/bmp");
    ASSERT_TRUE(_writer.copyImage(pictureOf(test::toRgba(bgra), w, h, true)));
    EXPECT_FALSE(pngFromBgra.isEmpty());
    EXPECT_TRUE(readClipboard("image/png") == pngFromBgra);
    EXPECT_TRUE(readClipboard("image/bmp") == bmpFromBgra);
}

TEST_F(ClipboardWriterTest, EachCopyReplacesTheLast) {
    // The encoder's buffers are reused between pictures; a buffer refilled while the clipboard
    // still served it would show up as the wrong picture.
    const int sizes[][2] = {{640, 480}, {200, 900}, {641, 479}, {640, 480}};
    uint32_t seed = 30;
    for (const auto& [w, h] : sizes) {
        const auto bgra = test::makeBgraPicture(w, h, ++seed);
        ASSERT_TRUE(_writer.copyImage(pictureOf(bgra, w, h)));
        expectClipboardHolds(bgra, w, h);
    }
}

TEST_F(ClipboardWriterTest, APictureItCannotEncodeLeavesTheClipboardAsItWas) {
    const auto bgra = test::makeBgraPicture(50, 40, 3);
    ASSERT_TRUE(_writer.copyImage(pictureOf(bgra, 50, 40)));
    EXPECT_FALSE(_writer.copyImage(pictureOf(bgra, 0, 40)));
    EXPECT_FALSE(_writer.copyImage(pictureOf(bgra, 50, 41)));
    EXPECT_FALSE(_writer.copyImage({}));
    expectClipboardHolds(bgra, 50, 40);
}

}  // namespace
}  // namespace velto::host

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "These tests need an X server: DISPLAY is not set.\n");
        return 1;
    }
    // The X11 clipboard is what is tested, whatever platform the environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
