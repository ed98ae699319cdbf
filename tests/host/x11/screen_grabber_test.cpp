/*
 * Runs ScreenGrabber over both transports, shared memory and socket, and compares its pixels with
 * the scene's own plain grab. Beyond the pixels, the tests follow the life of a buffer: a grab
 * that is still held must stay untouched, one let go is used again, and one handed out offers its
 * pages to the system after the last holder leaves. They recognise a buffer by its data address,
 * so they read through constData, which does not make a shared QByteArray copy itself.
 */
#include "host/x11/screen_grabber.h"

#include <array>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/host/x11/x_test_scene.h"

namespace velto::host {
namespace {

using test::XSceneTest;
using Transport = ScreenGrabber::Transport;

// The pixels of `inner` cut out of a BGRA buffer covering `outer`.
std::vector<uint8_t> cut(const QByteArray& pixels, const DesktopRect& outer,
                         const DesktopRect& inner) {
    std::vector<uint8_t> part;
    for (int32_t y = inner.y; y < inner.bottom(); ++y) {
        // Index of the row's first pixel within outer, which has to contain inner. For outer {-30,
        // -20, 100, 50} and inner starting at (0, 0) it is 20 * 100 + 30 = 2030.
        const auto row = size_t(y - outer.y) * size_t(outer.w) + size_t(inner.x - outer.x);
        const auto* begin = reinterpret_cast<const uint8_t*>(pixels.constData()) + 4 * row;
        part.insert(part.end(), begin, begin + 4 * size_t(inner.w));
    }
    return part;
}

// How many pixels of `outer` outside `inner` are not opaque black.
int pixelsOutside(const QByteArray& pixels, const DesktopRect& outer, const DesktopRect& inner) {
    int wrong = 0;
    for (int32_t y = outer.y; y < outer.bottom(); ++y) {
        for (int32_t x = outer.x; x < outer.right(); ++x) {
            if (inner.contains(x, y)) continue;
            const auto at = 4 * (size_t(y - outer.y) * size_t(outer.w) + size_t(x - outer.x));
            // The length is passed explicitly because the literal starts with zero bytes, at which
            // a plain C string would end.
            wrong += pixels.mid(qsizetype(at), 4) != QByteArray("\0\0\0\xff", 4);
        }
    }
    return wrong;
}

// Starts from all zeros and sets the fourth byte of each pixel, its alpha.
std::vector<uint8_t> opaqueBlack(const DesktopRect& r) {
    std::vector<uint8_t> pixels(size_t(r.w) * size_t(r.h) * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xff;
    return pixels;
}

// Pages of this process that the system may take back at will, in KiB.
long lazyFreeKb() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    // The line reads like "LazyFree:  8100 kB": dropping the nine characters of the label and
    // cutting at the next space leaves the number. If the kernel does not report the field the
    // answer is -1, as it is when the file cannot be opened.
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("LazyFree:")) return line.mid(9).trimmed().split(' ')[0].toLong();
    return -1;
}

// The two windows put known content where the small on-screen grabs look, so a grab of the wrong
// place is likely to show.
class ScreenGrabberTest : public XSceneTest, public testing::WithParamInterface<Transport> {
protected:
    void SetUp() override {
        XSceneTest::SetUp();
        if (HasFatalFailure()) return;
        scene.addWindow({1700, 900, 300, 300}, 0x123456);
        scene.addWindow({100, 100, 300, 300}, 0xabcdef);
    }
};

TEST_P(ScreenGrabberTest, GrabsWhatTheServerShowsAndBlackOffTheScreen) {
    ScreenGrabber grabber(scene.display(), GetParam());
    // Makes sure the requested transport is really in use; otherwise a fallback to the socket
    // would let the shared memory case pass without testing it.
    EXPECT_EQ(grabber.usesSharedMemory(), GetParam() == Transport::SharedMemory);
    const DesktopRect screen = scene.screenRect();
    // Small, then the whole screen (the shared segment grows), then small again.
    const std::array rects{DesktopRect{150, 150, 64, 48}, screen, DesktopRect{1800, 1000, 200, 150},
                           DesktopRect{-30, -20, 100, 50}};
    for (const DesktopRect& rect : rects) {
        const QByteArray pixels = grabber.grab(rect);
        ASSERT_EQ(pixels.size(), qsizetype(rect.w) * rect.h * 4);
        // The part on the screen must match the server and the rest must be opaque black. The last
        // rectangle, {-30, -20, 100, 50}, has {0, 0, 70, 30} on the screen.
        const DesktopRect on = rect.intersected(screen);
        EXPECT_EQ(cut(pixels, rect, on), scene.plainGrab(on)) << "at " << rect.x << "," << rect.y;
        EXPECT_EQ(pixelsOutside(pixels, rect, on), 0) << "at " << rect.x << "," << rect.y;
    }
}

// A grab still held (by the editor, the clipboard) is never written over; one let go is reused.
TEST_P(ScreenGrabberTest, ReusesTheBufferOfAGrabNobodyHolds) {
    ScreenGrabber grabber(scene.display(), GetParam());
    const DesktopRect rect{100, 100, 64, 48};
    const QByteArray held = grabber.grab(rect);
    // Built from pointer and size to force a real copy. Copying the QByteArray itself would share
    // held's buffer, and the comparison below would pass even if that buffer were overwritten.
    const QByteArray asGrabbed(held.constData(), held.size());
    // Changes the pixels under the rectangle, so that writing the second grab into the held buffer
    // would be noticed.
    scene.addWindow(rect, 0x00ff00);
    QByteArray second = grabber.grab(rect);
    EXPECT_NE(second.constData(), held.constData());
    EXPECT_EQ(held, asGrabbed) << "a held grab was written over";
    EXPECT_EQ(cut(second, rect, rect), scene.plainGrab(rect));

    const void* letGo = second.constData();
    // Drops the last reference to the second buffer. The first is still held, so the third grab is
    // expected at exactly this address.
    second = QByteArray();
    const QByteArray third = grabber.grab(rect);
    EXPECT_EQ(third.constData(), letGo);
    EXPECT_EQ(cut(third, rect, rect), scene.plainGrab(rect));
    EXPECT_NE(grabber.grab(rect).constData(), third.constData()) << "third is still held";
}

// Once everyone has let a grab handed out go, the system may take its pages back; the buffer
// still serves the next grab, which is whole.
TEST_P(ScreenGrabberTest, OffersTheBufferOfAGrabLetGoToTheSystem) {
    ScreenGrabber grabber(scene.display(), GetParam());
    const DesktopRect screen = scene.screenRect();
    // The size of a full-screen grab in KiB, the unit lazyFreeKb reports; a 1920x1080 screen gives
    // 8100.
    const long bufferKb = long(screen.w) * screen.h * 4 / 1024;
    auto held = ScreenGrabber::handOut(grabber.grab(screen));
    const void* buffer = held->constData();
    // A second holder, to show that letting one go is not enough to offer the pages.
    auto alsoHeld = held;
    const long before = lazyFreeKb();
    ASSERT_GE(before, 0);
    held.reset();
    // The count covers the whole process, so the limits leave room for other memory: for 8100 KiB,
    // growth must stay below 4050 while the grab is held and reach at least 7290 once it is let
    // go.
    EXPECT_LT(lazyFreeKb() - before, bufferKb / 2) << "offered while still held";
    alsoHeld.reset();
    EXPECT_GE(lazyFreeKb() - before, bufferKb * 9 / 10);

    // New content proves that the reused buffer was filled afresh instead of still showing the
    // earlier grab.
    scene.addWindow({300, 200, 400, 300}, 0x00ff00);
    const QByteArray again = grabber.grab(screen);
    EXPECT_EQ(again.constData(), buffer);
    EXPECT_EQ(cut(again, screen, screen), scene.plainGrab(screen));
}

// A grab entirely off the screen reports failure but still fills the caller's buffer with opaque
// black; the 0x5a filling would show any byte left unwritten. An empty rectangle yields an empty
// array.
TEST_P(ScreenGrabberTest, FailsCleanlyOffTheScreen) {
    ScreenGrabber grabber(scene.display(), GetParam());
    const DesktopRect off{-500, 2000, 40, 30};
    std::vector<uint8_t> out(size_t(off.w) * size_t(off.h) * 4, 0x5a);
    EXPECT_FALSE(grabber.grabInto(off, out.data()));
    EXPECT_EQ(out, opaqueBlack(off));
    EXPECT_TRUE(grabber.grab({}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transports, ScreenGrabberTest,
                         testing::Values(Transport::SharedMemory, Transport::Socket),
                         [](const auto& info) {
                             return info.param == Transport::SharedMemory ? "SharedMemory"
                                                                          : "Socket";
                         });

}  // namespace
}  // namespace velto::host
