/*
 * Copies pictures through ClipboardWriter to the X11 clipboard and checks what other clients
 * receive: xclip as a reading program, and a fake clipboard manager for the hand-over. This
 * process owns the selection and must answer requests from its event loop, so the helpers that
 * wait run a QEventLoop instead of blocking. The fake manager works on its own X connection and
 * thread, and the test sees its results through an atomic flag and a copy guarded by a mutex. In
 * the hand-over tests the manager must exist before handOver is called.
 */
#include "host/x11/clipboard_writer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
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
    // A program that cannot be started never emits finished, so errors end the loop too. The timer
    // covers an xclip that hangs.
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

// The span borrows the bytes. Passing a temporary works as long as the span is not used after the
// full expression that made it.
std::span<const uint8_t> asBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

QByteArray bmpFile(const std::vector<uint8_t>& bgra, int w, int h) {
    // The size is dereferenced unchecked, so w and h must be dimensions that bmpFileSize accepts.
    QByteArray file(qsizetype(*bmpFileSize(w, h)), Qt::Uninitialized);
    EXPECT_TRUE(writeBmpFile(bgra.data(), w, h, false, reinterpret_cast<uint8_t*>(file.data())));
    return file;
}

// The PNG is decoded and compared by pixels, so the check does not depend on how it was
// compressed. The bitmap has no compression and is compared byte for byte.
void expectClipboardHolds(const std::vector<uint8_t>& bgra, int w, int h) {
    const auto png = test::decodePng(asBytes(readClipboard("image/png")));
    ASSERT_TRUE(png) << "image/png is not a valid PNG";
    EXPECT_EQ(png->w, w);
    EXPECT_EQ(png->h, h);
    EXPECT_TRUE(png->rgb == test::expectedRgb(bgra)) << "image/png pixels differ";
    EXPECT_TRUE(readClipboard("image/bmp") == bmpFile(bgra, w, h)) << "image/bmp differs";
}

// The QByteArray copies the pixels, so the vector may be a temporary. The dimensions are not
// checked against the data; one test passes wrong ones on purpose.
Picture pictureOf(const std::vector<uint8_t>& pixels, int w, int h, bool rgba = false) {
    const QByteArray bytes(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size()));
    return {channel::Bytes(bytes), w, h, rgba};
}

using namespace std::chrono_literals;

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    const std::string text(name);
    // The zero asks the server to create the atom if it does not exist yet. The call waits for the
    // reply, which the caller must free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(text.size()), text.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A clipboard manager on a connection of its own. One that saves answers a save request as ICCCM
// says: it copies one form of the clipboard (in pieces when it is large), answers, and takes the
// clipboard over. One that does not save never answers, like the managers that copy every
// content as it comes.
class FakeClipboardManager {
public:
    explicit FakeClipboardManager(bool saves, const char* form = "image/png")
        : saves_(saves), c_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        // Without this mask the server would not report property changes, and the pieces of an
        // incremental transfer would go unnoticed.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        manager_ = atomOf(c_, "CLIPBOARD_MANAGER");
        saveTargets_ = atomOf(c_, "SAVE_TARGETS");
        clipboard_ = atomOf(c_, "CLIPBOARD");
        form_ = atomOf(c_, form);
        incr_ = atomOf(c_, "INCR");
        property_ = atomOf(c_, "FAKE_MANAGER_COPY");
        xcb_set_selection_owner(c_, window_, manager_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        // The thread starts last because run uses the connection, the window and the atoms set up
        // above.
        thread_ = std::thread([this] { run(); });
    }
    ~FakeClipboardManager() {
        // The loop looks at the flag at least about every 5 ms when idle. It must have ended
        // before the window and the connection it uses go away.
        stop_ = true;
        thread_.join();
        xcb_destroy_window(c_, window_);
        xcb_disconnect(c_);
    }
    bool asked() const { return asked_; }
    QByteArray saved() const {
        const std::lock_guard hold(lock_);
        return saved_;
    }

private:
    void run() {
        // Kept across iterations: the save request arrives first, and the answer that needs its
        // fields is sent only after later events have delivered the data.
        xcb_selection_request_event_t request{};
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            // The top bit marks events sent by another client. A selection owner replies with such
            // an event, so without the mask SELECTION_NOTIFY would not be recognised.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.selection == manager_ && request.target == saveTargets_) {
                    asked_ = true;
                    if (saves_)
                        xcb_convert_selection(c_, window_, clipboard_, form_, property_,
                                              XCB_CURRENT_TIME);
                }
            } else if (type == XCB_SELECTION_NOTIFY) {
                receive(request);
            } else if (type == XCB_PROPERTY_NOTIFY && incremental_) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // Deleting the property raises a notification too; only a new value means that a
                // piece is waiting.
                if (change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE)
                    receive(request);
            }
            xcb_flush(c_);
            std::free(event);
        }
    }
    // Reads and deletes the property: the whole form, the start of an incremental transfer, or
    // its next piece (an empty piece ends it).
    void receive(const xcb_selection_request_event_t& request) {
        // The 1 deletes the property after reading, which tells the owner to write the next piece.
        // The length counts 4-byte units, so 1 << 24 allows 64 MB, well above the 6 MB bitmap.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property_, XCB_ATOM_ANY, 0, 1 << 24), nullptr);
        if (!reply) return;
        // A property of type INCR only announces a transfer and carries no picture data. Non-empty
        // pieces are then collected until an empty one ends it; a small form skips this and is
        // stored directly.
        const bool starts = reply->type == incr_;
        const QByteArray piece(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        if (starts) {
            incremental_ = true;
            pieces_.clear();
            return;
        }
        if (incremental_ && !piece.isEmpty()) {
            pieces_ += piece;
            return;
        }
        {
            // The test thread reads saved_ through saved(), so the write takes the same lock.
            const std::lock_guard hold(lock_);
            saved_ = incremental_ ? pieces_ : piece;
        }
        incremental_ = false;
        answer(request);
    }
    void answer(const xcb_selection_request_event_t& request) {
        // Repeating the request's property in the reply signals success; XCB_ATOM_NONE there would
        // mean refusal.
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        // Taken after the answer is sent. The server handles one connection's requests in order,
        // so the old owner gets the answer before it loses the clipboard.
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    }

    const bool saves_;
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_atom_t manager_ = 0, saveTargets_ = 0, clipboard_ = 0, form_ = 0, incr_ = 0, property_ = 0;
    bool incremental_ = false;
    QByteArray pieces_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> asked_{false};
    mutable std::mutex lock_;
    QByteArray saved_;
    std::thread thread_;
};

// True when `done` was called before the deadline; the event loop runs meanwhile.
bool handOverWithin(ClipboardWriter& writer, int timeoutMs) {
    bool done = false;
    writer.handOver([&] { done = true; });
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The callback may run inside handOver, before the loop starts, when a quit would have no
    // effect. It therefore only sets the flag, and this timer ends the loop once it sees it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return done;
}

bool ownsClipboard() {
    return QGuiApplication::clipboard()->ownsClipboard();
}

class ClipboardWriterTest : public testing::Test {
protected:
    SharedPng _png;
    // Declared after _png because it is built from it; members are destroyed in reverse order, so
    // the writer goes first.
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
    // Managers that drop the first form they copied lose the alias, not the PNG.
    EXPECT_TRUE(targets.startsWith("image/x-png\n")) << targets.toStdString();
    expectClipboardHolds(bgra, w, h);
    EXPECT_TRUE(readClipboard("image/x-png") == readClipboard("image/png"));

    const QByteArray bmp = readClipboard("image/bmp");
    // 54 bytes are the two bitmap headers. With 1080 rows of 5760 bytes the file has 6,220,854
    // bytes.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp.size(), 54 + h * 5760);  // 1920 × 3 bytes is already a multiple of 4
}

TEST_F(ClipboardWriterTest, BgraAndRgbaOfTheSamePictureGiveIdenticalBytes) {
    // A row of 333 x 3 = 999 bytes is padded to 1000. Leftover bytes in that padding would make
    // the two bitmaps differ.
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
    // A new seed for each size makes the two 640 x 480 pictures differ, so stale content of the
    // right size is noticed as well.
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
    // The buffer holds 50 x 40 x 4 = 8000 bytes. A zero width, a height of 41 that would need 8200
    // bytes, and an empty picture must be refused before the clipboard is touched.
    EXPECT_FALSE(_writer.copyImage(pictureOf(bgra, 0, 40)));
    EXPECT_FALSE(_writer.copyImage(pictureOf(bgra, 50, 41)));
    EXPECT_FALSE(_writer.copyImage({}));
    expectClipboardHolds(bgra, 50, 40);
}

// The quiet wait is far longer than the test waits: only the manager's answer can end it.
TEST_F(ClipboardWriterTest, HandsThePictureToAManagerThatSavesIt) {
    // Declared before the writer, so the manager is still running when the writer is destroyed.
    FakeClipboardManager manager(true);
    ClipboardWriter writer(_png, {60s, 60s, 60s});
    const auto bgra = test::makeBgraPicture(120, 90, 5);
    ASSERT_TRUE(writer.copyImage(pictureOf(bgra, 120, 90)));
    // Read before the hand-over: afterwards the fake manager owns the clipboard but does not serve
    // its contents.
    const QByteArray png = readClipboard("image/png");

    ASSERT_TRUE(handOverWithin(writer, 10000)) << "the manager's answer did not end the wait";
    EXPECT_TRUE(manager.asked());
    EXPECT_FALSE(png.isEmpty());
    EXPECT_TRUE(manager.saved() == png) << "the manager did not get the PNG";
    EXPECT_FALSE(ownsClipboard()) << "the manager holds the clipboard now";
}

// A bitmap of 6 MB goes in pieces, which the toolkit's own hand-over at teardown cannot send.
TEST_F(ClipboardWriterTest, HandsALargeFormToTheManagerInPieces) {
    FakeClipboardManager manager(true, "image/bmp");
    ClipboardWriter writer(_png, {60s, 60s, 60s});
    const int w = 1920, h = 1080;
    const auto bgra = test::makeBgraPicture(w, h, 9);
    ASSERT_TRUE(writer.copyImage(pictureOf(bgra, w, h)));

    // The 20 seconds allow for many pieces, yet stay below the 60-second waits, so success still
    // means that the manager answered.
    ASSERT_TRUE(handOverWithin(writer, 20000));
    EXPECT_TRUE(manager.saved() == bmpFile(bgra, w, h)) << "the manager did not get the bitmap";
}

// The toolkit would otherwise wait five seconds for the manager while the program ends.
TEST_F(ClipboardWriterTest, LetsTheClipboardGoWhenTheManagerNeverAnswers) {
    FakeClipboardManager manager(false);
    ClipboardWriter writer(_png, {100ms, 100ms, 60s});
    ASSERT_TRUE(writer.copyImage(pictureOf(test::makeBgraPicture(64, 48, 6), 64, 48)));

    // Ending within 10 seconds shows that the last wait of 60 seconds was not sat through.
    ASSERT_TRUE(handOverWithin(writer, 10000));
    EXPECT_TRUE(manager.asked());
    EXPECT_FALSE(ownsClipboard());
}

TEST_F(ClipboardWriterTest, WithoutAManagerTheHandOverEndsAtOnce) {
    // With waits of 60 seconds, finishing within 10 means none of them ran to its end. This needs
    // a display on which no real clipboard manager is running.
    ClipboardWriter writer(_png, {60s, 60s, 60s});
    ASSERT_TRUE(writer.copyImage(pictureOf(test::makeBgraPicture(64, 48, 7), 64, 48)));
    EXPECT_TRUE(handOverWithin(writer, 10000));
}

}  // namespace
}  // namespace velto::host

int main(int argc, char** argv) {
    // Runs first so that GoogleTest takes its own flags out of argv before Qt reads it.
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "These tests need an X server: DISPLAY is not set.\n");
        return 1;
    }
    // The X11 clipboard is what is tested, whatever platform the environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
