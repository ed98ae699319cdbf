// Our side of KWin's screenshot service, against a KWin of the test's own on a private bus: no
// KDE Plasma runs here.
#include "kwin_screenshot.h"

#include "support/private_bus.h"
#include "support/wait_for.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

namespace velto::host {
namespace {

using namespace std::chrono_literals;

// Checks takeKWinScreenshot over a private bus, and kwinPicture on its own with made-up answers. A
// call carries the write end of a pipe; FakeKWin replies with the picture's measures and then
// writes its rows into that pipe from a thread. The test compares the image that comes out with
// testPicture, the source of both the rows and the expectation. The fake's switches, set before a
// call, make it refuse or stop short.
const QString kName = QStringLiteral("org.velto.TestKWin");

// Three hundred by two hundred pixels, each a different colour, rows padded as KWin pads them.
QImage testPicture() {
    QImage picture(300, 200, QImage::Format_ARGB32_Premultiplied);
    // Colours follow from the position, so a shifted row or swapped channel shows in the
    // comparison. Pixel (100, 7) has red 100, green 7 and blue 700 & 255 = 188.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    return picture;
}
// 1200 bytes of pixels and 32 of padding make 1232 a row, or 246400 bytes for the 200 rows.
constexpr qsizetype kStride = 300 * 4 + 32;

QByteArray rawOf(const QImage& picture) {
    QByteArray data;
    for (int y = 0; y < picture.height(); ++y) {
        // Copied row by row, because the image's own rows lack the padding that the stride
        // announces.
        data.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 4);
        data.append(QByteArray(kStride - picture.width() * 4, '\0'));
    }
    return data;
}

// Answers as KWin does: the reply first, then the picture written into the pipe on a thread of its
// own (it is larger than a pipe holds). `refuse` answers with KWin's error for a program not
// allowed; `shortBy` writes that many bytes less.
class FakeKWin : public QDBusVirtualObject {
public:
    bool refuse = false;
    qsizetype shortBy = 0;
    QString member, screen;
    QVariantMap options;

    ~FakeKWin() override {
        // Destroying a thread that was not joined ends the program. Each join lasts until that
        // writer has written everything or its write has failed.
        for (std::thread& t : writers) t.join();
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        member = m.member();
        QList<QVariant> args = m.arguments();
        // Only CaptureScreen starts with a screen name. Taking it off leaves the options at 0 and
        // the descriptor at 1 for both calls; for the other call, screen keeps its earlier value.
        if (member == "CaptureScreen") screen = args.takeFirst().toString();
        options = qdbus_cast<QVariantMap>(args.value(0));
        // The message's descriptor goes away with the message, so the writer needs a copy of its
        // own. Each path below closes that copy once.
        const int fd = dup(args.value(1).value<QDBusUnixFileDescriptor>().fileDescriptor());
        if (refuse) {
            close(fd);
            bus.send(
                m.createErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                                   QStringLiteral("The process is not authorized")));
            return true;
        }
        const QImage picture = testPicture();
        bus.send(m.createReply(QVariantMap{{"type", "raw"},
                                           {"width", uint(picture.width())},
                                           {"height", uint(picture.height())},
                                           {"stride", uint(kStride)},
                                           {"format", uint(picture.format())}}));
        QByteArray data = rawOf(picture);
        // With shortBy at 1000 the reply still announces 200 full rows, but only 245400 bytes
        // follow.
        data.chop(shortBy);
        // The descriptor and the data are captured by value, since the thread outlives this call.
        writers.emplace_back([fd, data] {
            qsizetype done = 0;
            while (done < data.size()) {
                // A pipe may take only part of the data, so each round goes on from what has been
                // written.
                const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
                if (n <= 0) break;
                done += n;
            }
            // Closing the write end lets the reader see the end of the data.
            close(fd);
        });
        return true;
    }

private:
    std::vector<std::thread> writers;
};

class KWinScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<test::PrivateBus>(QStringLiteral("kwin"));
        ASSERT_TRUE(bus->connected());
        service = &bus->service();
        client = &bus->client();
        ASSERT_TRUE(bus->serve(QStringLiteral("/org/kde/KWin/ScreenShot2"), kwin));
        ASSERT_TRUE(service->registerService(kName));
    }
    // The bus goes first, while the object it serves is still there.
    void TearDown() override { bus.reset(); }
    std::optional<QImage> take(const QString& screen, std::chrono::milliseconds timeout = 10s) {
        return test::waitFor(takeKWinScreenshot(*client, screen, timeout, kName));
    }

    std::unique_ptr<test::PrivateBus> bus;
    FakeKWin kwin;
    QDBusConnection* service = nullptr;
    QDBusConnection* client = nullptr;
};

TEST_F(KWinScreenshotTest, TheNamedScreenOrTheActiveOneAtItsNativeSize) {
    // Images in different formats do not compare equal, so the expectation is brought to the RGB32
    // of the result.
    const QImage expected = testPicture().convertToFormat(QImage::Format_RGB32);
    const auto named = take("DP-2");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(kwin.member, "CaptureScreen");
    EXPECT_EQ(kwin.screen, "DP-2");
    EXPECT_TRUE(kwin.options.value("native-resolution").toBool());
    EXPECT_EQ(*named, expected);

    // An empty name asks for the active screen.
    const auto active = take("");
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(kwin.member, "CaptureActiveScreen");
    EXPECT_EQ(*active, expected);
}

TEST_F(KWinScreenshotTest, ARefusalAShortPictureOrNoKWinGiveNothing) {
    kwin.refuse = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(take("DP-1"), std::nullopt);
    // Well below the 10 s limit that take() sets, so the error reply itself must have ended the
    // wait.
    EXPECT_LT(clock.elapsed(), 2000) << "a refusal is not waited out";

    kwin.refuse = false;
    kwin.shortBy = 1000;
    EXPECT_EQ(take("DP-1", 1s), std::nullopt);

    EXPECT_EQ(test::waitFor(takeKWinScreenshot(*client, "DP-1", 5s, "org.velto.NoKWin")),
              std::nullopt);
}

TEST(KWinPicture, TheAnswersNumbersMustFitTheData) {
    const QImage picture = testPicture();
    const QByteArray data = rawOf(picture);
    const QVariantMap good{{"type", "raw"},
                           {"width", 300u},
                           {"height", 200u},
                           {"stride", uint(kStride)},
                           {"format", uint(QImage::Format_ARGB32_Premultiplied)}};
    // The unchanged answer must pass first; then each refusal below comes from the one value
    // changed.
    ASSERT_TRUE(kwinPicture(data, good).has_value());
    struct Case {
        const char* key;
        QVariant value;
    };
    // Height 201 would need 247632 bytes where 246400 exist, and a stride of 1199 cannot hold 300
    // pixels of 4 bytes. Format 0 is QImage's invalid format, and Mono is a real one without 4
    // bytes a pixel.
    const Case bad[] = {
        {"type", "png"},
        {"width", 0u},
        {"height", 201u},
        {"stride", 300u * 4 - 1},
        {"format", 0u},
        {"format", 999u},
        {"format", uint(QImage::Format_Mono)},
    };
    for (const Case& c : bad) {
        // A fresh copy each round keeps the changes from adding up.
        QVariantMap results = good;
        results.insert(c.key, c.value);
        EXPECT_EQ(kwinPicture(data, results), std::nullopt)
            << c.key << " " << c.value.toString().toStdString();
    }
    // The missing byte is only padding of the last row, yet the data must still cover each row's
    // full stride.
    EXPECT_EQ(kwinPicture(data.left(data.size() - 1), good), std::nullopt);
}

}  // namespace
}  // namespace velto::host
