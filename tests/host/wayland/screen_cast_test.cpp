// Our side of the ScreenCast portal conversation, against a portal of the test's own on a private
// bus, and the arithmetic that finds the recorded area in the cast's pictures.
#include "screen_cast.h"
#include "dmabuf_map.h"
#include "fake_screencast_portal.h"
#include "frame_pipe.h"
#include "pipewire_frames.h"
#include "screencast_portal.h"

#include "support/private_bus.h"
#include "support/wait_for.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace velto::host {
namespace {

const QString kName = QStringLiteral("org.velto.TestScreenCast");

class ScreenCastPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<test::PrivateBus>(QStringLiteral("cast"));
        ASSERT_TRUE(bus->connected());
        service = &bus->service();
        client = &bus->client();
        ASSERT_TRUE(bus->serve(portalObject(), portal, QDBusConnection::SubPath));
        ASSERT_TRUE(service->registerService(kName));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        portal.remote = QDBusUnixFileDescriptor(fds[0]);
        close(fds[0]);
        close(fds[1]);
        portal.streams = {FakeScreenCastPortal::stream(42, {1280, 0}, {1920, 1080})};
    }
    void TearDown() override { bus.reset(); }

    std::unique_ptr<test::PrivateBus> bus;
    FakeScreenCastPortal portal;
    QDBusConnection* service = nullptr;
    QDBusConnection* client = nullptr;
};

TEST_F(ScreenCastPortalTest, AsksForOneMonitorKeptUntilRevokedAndHandsBackTheRestoreToken) {
    ScreenCastPortal cast(*client, kName);
    const auto grant = test::waitFor(cast.open(QString(), std::chrono::seconds(10)));
    ASSERT_TRUE(grant.has_value());
    EXPECT_EQ(grant->session, portal.session);
    ASSERT_EQ(grant->streams.size(), 1u);
    EXPECT_EQ(grant->streams[0].node, 42u);
    EXPECT_EQ(grant->streams[0].position, QPoint(1280, 0));
    EXPECT_EQ(grant->streams[0].size, QSize(1920, 1080));
    EXPECT_TRUE(grant->remote.isValid());
    EXPECT_EQ(grant->restoreToken, "token-1");
    EXPECT_EQ(portal.selectOptions.value("types").toUInt(), 1u);
    EXPECT_EQ(portal.selectOptions.value("persist_mode").toUInt(), 2u);
    EXPECT_EQ(portal.selectOptions.value("cursor_mode").toUInt(), 2u);
    EXPECT_FALSE(portal.selectOptions.value("multiple").toBool());
    EXPECT_FALSE(portal.selectOptions.contains("restore_token"));
    EXPECT_EQ(portal.members, (std::vector<QString>{"CreateSession", "Get", "SelectSources",
                                                    "Start", "OpenPipeWireRemote"}));

    // The next cast brings the token back, so the desktop need not ask again; a desktop that
    // cannot draw the pointer is not asked to.
    portal.cursorModes = 1;
    const auto again =
        test::waitFor(cast.open(QStringLiteral("token-1"), std::chrono::seconds(10)));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(portal.selectOptions.value("restore_token").toString(), "token-1");
    EXPECT_FALSE(portal.selectOptions.contains("cursor_mode"));
    // Opening again closed the session before.
    EXPECT_EQ(std::count(portal.members.begin(), portal.members.end(), "Close"), 1);
}

TEST_F(ScreenCastPortalTest, ARefusalOrNoPortalGivesNothingAndClosesTheSession) {
    portal.startCode = 1;
    ScreenCastPortal cast(*client, kName);
    EXPECT_EQ(test::waitFor(cast.open(QString(), std::chrono::seconds(10))), std::nullopt);
    EXPECT_TRUE(portal.closesSession());

    portal.startCode = 0;
    portal.streams.clear();
    EXPECT_EQ(test::waitFor(cast.open(QString(), std::chrono::seconds(10))), std::nullopt);

    ScreenCastPortal none(*client, QStringLiteral("org.velto.NoPortal"));
    EXPECT_EQ(test::waitFor(none.open(QString(), std::chrono::seconds(5))), std::nullopt);
}

TEST(RestoreToken, KeptForTheUserAloneAndRemovedWhenEmpty) {
    QTemporaryDir dir;
    const QString file = dir.filePath("state/velto-capture/token");
    EXPECT_EQ(loadRestoreToken(file), "");
    ASSERT_TRUE(saveRestoreToken(file, "abc-123"));
    EXPECT_EQ(loadRestoreToken(file), "abc-123");
    EXPECT_EQ(QFile::permissions(file) & 0x0077, 0);  // nothing for the group or others
    ASSERT_TRUE(saveRestoreToken(file, ""));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(CastCrop, TheAreaInTheStreamsPixels) {
    struct Case {
        DesktopRect area, monitor;
        CastStream stream;
        int32_t frameW, frameH;
        std::optional<CastCrop> crop;  // in the picture's pixels
    };
    const CastStream placed{1, QPoint(1920, 0), QSize(1280, 720)};
    const CastStream unplaced{1, std::nullopt, std::nullopt};
    const Case cases[] = {
        // The stream says where it is; the pictures have its logical size.
        {{2000, 100, 400, 300},
         {1920, 0, 1280, 720},
         placed,
         1280,
         720,
         CastCrop{80, 100, 400, 300, 1280, 720}},
        // A monitor scaled 2: twice the pixels.
        {{2000, 100, 400, 300},
         {1920, 0, 1280, 720},
         placed,
         2560,
         1440,
         CastCrop{160, 200, 800, 600, 2560, 1440}},
        // No place given: the monitor's; odd sizes lose their last pixel.
        {{10, 20, 101, 51},
         {0, 0, 640, 480},
         unplaced,
         640,
         480,
         CastCrop{10, 20, 100, 50, 640, 480}},
        // Cut to the picture.
        {{600, 400, 100, 100},
         {0, 0, 640, 480},
         unplaced,
         640,
         480,
         CastCrop{600, 400, 40, 80, 640, 480}},
        // Outside it, or before any picture: nothing.
        {{700, 0, 100, 100}, {0, 0, 640, 480}, unplaced, 640, 480, std::nullopt},
        {{0, 0, 100, 100}, {0, 0, 640, 480}, unplaced, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto crop = cropInFrame(castCropOf(c.area, c.monitor, c.stream), c.frameW, c.frameH);
        ASSERT_EQ(crop.has_value(), c.crop.has_value()) << c.area.x << "," << c.area.y;
        if (!crop) continue;
        EXPECT_EQ(std::tie(crop->x, crop->y, crop->w, crop->h),
                  std::tie(c.crop->x, c.crop->y, c.crop->w, c.crop->h))
            << c.area.x << "," << c.area.y << " in " << c.frameW;
    }
}

TEST_F(ScreenCastPortalTest, ACastThatGetsNoPictureFailsAndEndsTheSession) {
    // The remote is no PipeWire daemon: no picture ever comes.
    QTemporaryDir dir;
    ScreenCast cast(*client, kName, dir.filePath("token"));
    const auto output = test::waitFor(
        cast.start({0, 0, 100, 100}, {1280, 0, 1920, 1080}, std::chrono::milliseconds(1500)));
    EXPECT_EQ(output, std::nullopt);
    EXPECT_TRUE(portal.closesSession());
    // The token the desktop gave is kept all the same: its permission stands.
    EXPECT_EQ(loadRestoreToken(dir.filePath("token")), "token-1");
}

// Reads `count` pictures of `size` bytes; whether each was whole, every byte alike as the source
// made them. Stops after `partial` bytes of the first when given (a reader that goes away).
bool readsWholePictures(const std::string& path, size_t size, int count, size_t partial = 0) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<uint8_t> picture(size);
    bool whole = true;
    for (int i = 0; i < count && whole; ++i) {
        const size_t want = partial ? partial : size;
        size_t got = 0;
        while (got < want) {
            const ssize_t n = read(fd, picture.data() + got, want - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        whole = got == want && std::all_of(picture.begin(), picture.begin() + long(got),
                                           [&](uint8_t b) { return b == picture[0]; });
        if (partial) break;
    }
    close(fd);
    return whole;
}

// Each picture is one byte value throughout, a new one each time.
TEST(FramePipe, EachReaderInTurnGetsWholePicturesFromItsStart) {
    std::atomic<int> made{0};
    constexpr int w = 64, h = 48;
    const auto source = [&made]() -> std::shared_ptr<const CastFrame> {
        auto frame = std::make_shared<CastFrame>();
        frame->w = w;
        frame->h = h;
        frame->pixels.assign(size_t(w) * h * 4, uint8_t(++made));
        return frame;
    };
    QTemporaryDir dir;
    auto pipe = FramePipe::create(dir.path().toStdString(), source, w, h, 200);
    ASSERT_TRUE(pipe);
    const size_t size = size_t(w) * h * 4;
    EXPECT_TRUE(readsWholePictures(pipe->path(), size, 5));
    // A reader leaving in the middle of a picture, as an encoder told to stop does.
    EXPECT_TRUE(readsWholePictures(pipe->path(), size, 1, size / 3));
    EXPECT_TRUE(readsWholePictures(pipe->path(), size, 5));

    // Pictures of another size (a monitor changed its mode) are left out.
    auto other = FramePipe::create(dir.path().toStdString(), source, w * 2, h, 200);
    ASSERT_TRUE(other);
    const std::string path = other->path();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QThread::msleep(100);
    uint8_t byte = 0;
    EXPECT_EQ(read(fd, &byte, 1), -1) << "nothing written";
    close(fd);
    other.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << "the pipe goes with it";
}

// A DMA-BUF cannot be made here without a graphics card: a memfd, which PipeWire passes the same
// way, stands in. It maps and reads; the cache sync a DMA-BUF needs is skipped for it.
TEST(DmaBufMapping, MapsWhatTheFileHoldsAndNothingBeyondItsEnd) {
    const int fd = memfd_create("velto-dmabuf-test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes(64 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));

    const auto mapping = DmaBufMapping::map(fd, bytes.size());
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(mapping->beginRead());
    EXPECT_EQ(std::memcmp(mapping->data(), bytes.data(), bytes.size()), 0);
    mapping->endRead();
    EXPECT_TRUE(mapping->beginRead()) << "a second read";
    mapping->endRead();

    // A buffer that claims more than the file holds would fault on its last rows.
    EXPECT_FALSE(DmaBufMapping::map(fd, bytes.size() + 1));
    EXPECT_FALSE(DmaBufMapping::map(-1, 16));
    EXPECT_FALSE(DmaBufMapping::map(fd, 0));
    close(fd);
}

// The stream is asked first for linear DMA-BUFs, as a mandatory modifier, then for shared memory.
TEST(CastFormats, LinearDmaBufFirstThenSharedMemory) {
    uint8_t buffer[2048];
    spa_pod_builder b;
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    const std::vector<const spa_pod*> formats = castFormats(b);
    ASSERT_EQ(formats.size(), 2u);
    const spa_pod_prop* modifier =
        spa_pod_find_prop(formats[0], nullptr, SPA_FORMAT_VIDEO_modifier);
    ASSERT_NE(modifier, nullptr);
    EXPECT_TRUE(modifier->flags & SPA_POD_PROP_FLAG_MANDATORY);
    int64_t value = -1;
    ASSERT_EQ(spa_pod_get_long(&modifier->value, &value), 0);
    EXPECT_EQ(value, 0) << "DRM_FORMAT_MOD_LINEAR";
    EXPECT_EQ(spa_pod_find_prop(formats[1], nullptr, SPA_FORMAT_VIDEO_modifier), nullptr);
}

}  // namespace
}  // namespace velto::host
