// The selection overlay driven by pointer and key events on the offscreen platform: a 1280 × 720
// shot shown on a 640 × 360 overlay, so k = 2 and results are twice the view units.
#include "ui/overlay/select_overlay.h"

#include "settings/settings.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/pill_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using channel::Bytes;
using channel::List;
using channel::Map;

constexpr int shotW = 1280, shotH = 720;

// Windows in shot pixels, topmost first: in view units (0, 0)–(200, 150) over (100, 50)–(500, 300).
Shot makeShot(bool windowsListed = true) {
    // The reply has to agree with itself: four bytes for each of w × h pixels, and cx, cy in shot
    // pixels, which the overlay shows as (100, 50). The window list is flat, four numbers per
    // window, and they are left, top, right, bottom rather than a size: 200, 100, 1000, 600 ends
    // at x = 1000.
    Map reply{{"x", 0},
              {"y", 0},
              {"w", shotW},
              {"h", shotH},
              {"scale", 2.0},
              {"cx", 200},
              {"cy", 100},
              {"pixels", Bytes(QByteArray(qsizetype(shotW) * shotH * 4, char(0x80)))},
              {"windows", List{0, 0, 400, 300, 200, 100, 1000, 600}}};
    // The rectangles stay in the reply, so the flag alone has to make the overlay treat the list
    // as absent.
    if (!windowsListed) reply["noWindowList"] = true;
    return Shot(reply);
}

// An even mid-grey lets the painting tests compare brightness: whatever differs between two pixels
// was drawn by the overlay, not by the picture.
QImage greyPicture() {
    QImage picture(shotW, shotH, QImage::Format_RGB32);
    picture.fill(QColor(0x80, 0x80, 0x80));
    return picture;
}

class SelectOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the directory outlives every test of the suite; a local one would be deleted
        // when this function returns, leaving APPDATA pointing at nothing.
        static QTemporaryDir data;
        qputenv("APPDATA", data.path().toUtf8());
    }

    // Builds a new overlay and new spies, so a test can call it once per case and each case starts
    // with no selection and counts of zero. The settings are written before the overlay is
    // constructed, because its first mode and its texts depend on them.
    void open(ShotMode saved = ShotMode::rect, bool video = false, const char* lang = "en",
              bool windowsListed = true) {
        Settings::instance().update({.lang = QString::fromLatin1(lang), .mode = saved});
        overlay = std::make_unique<SelectOverlay>(makeShot(windowsListed), greyPicture(), video);
        overlay->resize(640, 360);
        // Connected before show(), since the first frame may be painted while the wait for
        // exposure below is still running and its signal would be missed.
        painted = std::make_unique<QSignalSpy>(overlay.get(), &SelectOverlay::firstFramePainted);
        overlay->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get()));
        selected = std::make_unique<QSignalSpy>(overlay.get(), &SelectOverlay::selected);
        cancelled = std::make_unique<QSignalSpy>(overlay.get(), &SelectOverlay::cancelled);
    }

    // Sends the event straight to the overlay, even where a bar lies under the point. A move is
    // caused by no button, so the held buttons are what tells a drag from a hover; on release the
    // left button is already up and held is empty.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, overlay->mapToGlobal(pos), button, held, Qt::NoModifier);
        // sendEvent() returns after the event is handled, so tests can check the result at once,
        // and it leaves ownership of the event on the stack here.
        QApplication::sendEvent(overlay.get(), &event);
    }
    void press(QPointF p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void moveHeld(QPointF p) { mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(QPointF p) { mouse(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void hoverAt(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton); }
    // Goes through the midpoint, so the overlay gets two moves and has to measure the second from
    // the start of the drag or from the first move without drifting.
    void drag(QPointF from, QPointF to) {
        press(from);
        moveHeld((from + to) / 2);
        moveHeld(to);
        release(to);
    }
    // Returns whether the overlay took the key.
    bool key(int code, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(overlay.get(), &event);
        // Qt creates events accepted; false therefore means that the overlay ignored this one.
        return event.isAccepted();
    }
    // Needs at least one emission, as constLast() may not be called on an empty list; tests check
    // the count first. The rectangle is in shot pixels, unlike selection() and highlighted().
    QRectF lastSelected() const { return selected->constLast().at(0).toRectF(); }
    // Found by object name and type; the result is null if no child matches both.
    overlay::Pill* bar(const char* name) const {
        return overlay->findChild<overlay::Pill*>(QLatin1String(name));
    }
    overlay::PillButton* button(const char* name) const {
        return overlay->findChild<overlay::PillButton*>(QLatin1String(name));
    }

    // Declared before the spies, so it is destroyed after them.
    std::unique_ptr<SelectOverlay> overlay;
    std::unique_ptr<QSignalSpy> selected, cancelled, painted;
};

// The common selection, in view units; confirmed, it becomes (200, 200)–(600, 400) in shot pixels.
const QRectF start(QPointF(100, 100), QPointF(300, 200));

struct DragCase {
    const char* name;
    QPointF from, to;
    QRectF expected;
};

// The press point picks the kind of drag and the distance to the release does the rest. A move
// from (200, 150) to (230, 170) shifts all edges by (30, 20), while an edge drag ignores the other
// axis. An edge pulled past its opposite swaps with it: left at 400 and right at 300 give 300–400.
// A resize is cut at the overlay's border, but a move is stopped whole: 200 wide against 640
// leaves the left at 440.
TEST_F(SelectOverlayTest, EachDragKindReshapesTheSelection) {
    const DragCase cases[] = {
        {"create a new one outside", {400, 250}, {350, 220}, {{350, 220}, QPointF(400, 250)}},
        {"move", {200, 150}, {230, 170}, {{130, 120}, QPointF(330, 220)}},
        {"left", {100, 150}, {120, 150}, {{120, 100}, QPointF(300, 200)}},
        {"top", {200, 100}, {200, 80}, {{100, 80}, QPointF(300, 200)}},
        {"right", {300, 150}, {350, 160}, {{100, 100}, QPointF(350, 200)}},
        {"bottom", {200, 200}, {210, 250}, {{100, 100}, QPointF(300, 250)}},
        {"top-left", {100, 100}, {90, 80}, {{90, 80}, QPointF(300, 200)}},
        {"top-right", {300, 100}, {320, 90}, {{100, 90}, QPointF(320, 200)}},
        {"bottom-left", {100, 200}, {110, 230}, {{110, 100}, QPointF(300, 230)}},
        {"bottom-right", {300, 200}, {280, 190}, {{100, 100}, QPointF(280, 190)}},
        {"left past the right edge turns it around",
         {100, 150},
         {400, 150},
         {{300, 100}, QPointF(400, 200)}},
        {"top-left past the bottom-right corner",
         {100, 100},
         {350, 260},
         {{300, 200}, QPointF(350, 260)}},
        {"right out of the overlay stops at its edge",
         {300, 150},
         {900, 150},
         {{100, 100}, QPointF(640, 200)}},
        {"moved against the right edge keeps its size",
         {200, 150},
         {700, 150},
         {{440, 100}, QPointF(640, 200)}},
        {"moved against the top-left corner keeps its size",
         {200, 150},
         {-100, -100},
         {{0, 0}, QPointF(200, 100)}},
    };
    for (const DragCase& c : cases) {
        open();
        // The same drag comes first in each case, so the second one always meets a known
        // selection.
        drag(start.topLeft(), start.bottomRight());
        ASSERT_EQ(overlay->selection(), start);
        drag(c.from, c.to);
        EXPECT_EQ(overlay->selection(), c.expected) << c.name;
    }
}

// Both sides need 3 units or more; one short side is enough to drop the selection.
TEST_F(SelectOverlayTest, ASelectionUnderThreeUnitsIsDroppedOnRelease) {
    const DragCase cases[] = {
        {"2 units wide", {100, 100}, {102, 150}, {}},
        {"2 units high", {100, 100}, {150, 102}, {}},
        {"3 by 3 is kept", {100, 100}, {103, 103}, {100, 100, 3, 3}},
    };
    for (const DragCase& c : cases) {
        open();
        drag(c.from, c.to);
        // An empty expected rectangle in the table stands for no selection at all.
        const std::optional<QRectF> expected =
            c.expected.isNull() ? std::nullopt : std::optional(c.expected);
        EXPECT_EQ(overlay->selection(), expected) << c.name;
    }
    // Pushed thin against the overlay's edge by a handle: dropped as well.
    open();
    // The first drag is cut at the right border and leaves (600, 100)–(640, 200). The second grabs
    // the left edge at x = 600 and is cut at 640 too, so the width becomes 0.
    drag({600, 100}, {700, 200});
    drag({600, 150}, {760, 150});
    EXPECT_EQ(overlay->selection(), std::nullopt);
}

TEST_F(SelectOverlayTest, TheConfirmBarShowsUnderASelectionOnlyBetweenDrags) {
    open();
    overlay::Pill* confirm = bar("confirmBar");
    EXPECT_FALSE(confirm->isVisible());
    // Press and move are sent apart from the release, because the state in the middle of a drag is
    // what is checked.
    press({100, 200});
    moveHeld({300, 330});
    EXPECT_FALSE(confirm->isVisible()) << "hidden while dragging";
    release({300, 330});
    ASSERT_TRUE(confirm->isVisible());
    // The bottom lies 30 units above the overlay's: the bar goes inside, above that bottom.
    EXPECT_EQ(confirm->body().topLeft(), QPoint(64, 280));
    const QRect modes = bar("modeBar")->body();
    EXPECT_EQ(modes.top(), 14);
    // An odd width puts the middle on a half unit, hence the tolerance of 1.
    EXPECT_NEAR(modes.left() + modes.width() / 2.0, 320, 1) << "centred";
}

// The bar's widget is larger than its body, so a press on the margin lands on the bar and not on
// bare overlay. It must still begin a selection at the press point, or a strip of the screen could
// not be a starting corner.
TEST_F(SelectOverlayTest, ADragStartingOnABarsShadowStillSelects) {
    open();
    const QRect modeBar = bar("modeBar")->geometry();
    const QPoint from(modeBar.center().x(), 4);  // above the bar's body, on its shadow
    // Makes sure the point really is over the bar; otherwise the drag would pass without testing
    // anything.
    ASSERT_EQ(overlay->childAt(from), bar("modeBar"));
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay.get(), QPoint(from.x() + 40, 60));
    QTest::mouseMove(overlay.get(), QPoint(from.x() + 80, 100));
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, QPoint(from.x() + 80, 100));
    EXPECT_EQ(overlay->selection(), QRectF(QPointF(from), QPointF(from.x() + 80, 100)));
}

// The view rectangle is multiplied by k = 2 on the way out: (100, 100)–(300, 200) is reported as
// (200, 200)–(600, 400).
TEST_F(SelectOverlayTest, ConfirmingGivesShotPixels) {
    open();
    drag(start.topLeft(), start.bottomRight());
    QTest::mouseClick(button("confirm"), Qt::LeftButton);
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(lastSelected(), QRectF(QPointF(200, 200), QPointF(600, 400)));
    // One result per overlay.
    EXPECT_FALSE(key(Qt::Key_Return));
    EXPECT_EQ(selected->count(), 1);
}

TEST_F(SelectOverlayTest, ADoubleClickInsideTheSelectionConfirmsIt) {
    open();
    drag(start.topLeft(), start.bottomRight());
    QTest::mouseDClick(overlay.get(), Qt::LeftButton, {}, QPoint(320, 300));
    EXPECT_EQ(selected->count(), 0) << "outside the selection";
    QTest::mouseDClick(overlay.get(), Qt::LeftButton, {}, QPoint(200, 150));
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(lastSelected(), QRectF(QPointF(200, 200), QPointF(600, 400)));
}

// The highlight follows the pointer in view units, and a click reports the same window in shot
// pixels: (0, 0)–(200, 150) comes out as (0, 0)–(400, 300).
TEST_F(SelectOverlayTest, WindowModePicksTheTopmostWindowUnderThePointer) {
    open(ShotMode::window);
    EXPECT_EQ(overlay->mode(), ShotMode::window);
    EXPECT_EQ(overlay->cursor().shape(), Qt::PointingHandCursor);
    hoverAt({150, 100});  // over both windows
    EXPECT_EQ(overlay->highlighted(), QRectF(QPointF(0, 0), QPointF(200, 150)));
    hoverAt({300, 200});
    EXPECT_EQ(overlay->highlighted(), QRectF(QPointF(100, 50), QPointF(500, 300)));
    // Both ends lie in the same window, so only the distance moved can rule this out as a click.
    drag({300, 200}, {380, 260});
    EXPECT_EQ(selected->count(), 0) << "a drag is not a click";
    press({600, 340});
    release({600, 340});
    EXPECT_EQ(selected->count(), 0) << "no window there";
    press({150, 100});
    release({150, 100});
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(lastSelected(), QRectF(QPointF(0, 0), QPointF(400, 300)));
}

// Enter confirms the selection if there is one, else the whole monitor. Escape works in two steps
// in the rect mode: it clears a selection first and cancels only when none is left. The key counts
// as taken in each case, also when no signal follows.
TEST_F(SelectOverlayTest, EnterAndEscapeInBothModes) {
    const QRectF whole(0, 0, shotW, shotH);
    const struct {
        const char* name;
        ShotMode mode;
        bool withSelection;
        int key;
        std::optional<QRectF> result;  // none: no result
        bool cancels;
    } cases[] = {
        {"rect, Enter without selection: the whole monitor", ShotMode::rect, false, Qt::Key_Return,
         whole, false},
        {"rect, keypad Enter with a selection: it", ShotMode::rect, true, Qt::Key_Enter,
         QRectF(QPointF(200, 200), QPointF(600, 400)), false},
        {"rect, Escape with a selection: only clears it", ShotMode::rect, true, Qt::Key_Escape,
         std::nullopt, false},
        {"rect, Escape without selection: leaves", ShotMode::rect, false, Qt::Key_Escape,
         std::nullopt, true},
        {"window, Enter: the whole monitor", ShotMode::window, false, Qt::Key_Return, whole, false},
        {"window, Escape: leaves", ShotMode::window, false, Qt::Key_Escape, std::nullopt, true},
    };
    for (const auto& c : cases) {
        open(c.mode);
        if (c.withSelection) drag(start.topLeft(), start.bottomRight());
        EXPECT_TRUE(key(c.key)) << c.name;
        EXPECT_EQ(selected->count(), c.result ? 1 : 0) << c.name;
        // The count was checked without stopping the test, so it is asked again before the last
        // emission is read.
        if (c.result && selected->count() == 1) {
            EXPECT_EQ(lastSelected(), *c.result) << c.name;
        }
        EXPECT_EQ(cancelled->count(), c.cancels ? 1 : 0) << c.name;
    }
}

TEST_F(SelectOverlayTest, EscapeTwiceClearsThenLeavesAndRepeatsAreNotTaken) {
    open();
    drag(start.topLeft(), start.bottomRight());
    // A held Escape sends repeats; if they were taken, one long press would clear the selection
    // and leave right after it.
    EXPECT_FALSE(key(Qt::Key_Escape, true));
    EXPECT_EQ(overlay->selection(), start);
    EXPECT_FALSE(key(Qt::Key_A));
    key(Qt::Key_Escape);
    EXPECT_EQ(overlay->selection(), std::nullopt);
    EXPECT_EQ(cancelled->count(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(cancelled->count(), 1);
}

// Switching to the window mode drops the selection, so going back to the rect mode starts afresh.
// The full-screen button gives a result at once, without the confirm bar.
TEST_F(SelectOverlayTest, TheModeBarSwitchesModesTakesAllOrLeaves) {
    open();
    drag(start.topLeft(), start.bottomRight());
    QTest::mouseClick(button("windowMode"), Qt::LeftButton);
    EXPECT_EQ(overlay->mode(), ShotMode::window);
    EXPECT_EQ(overlay->selection(), std::nullopt);
    EXPECT_TRUE(button("windowMode")->isSelected());
    QTest::mouseClick(button("rectMode"), Qt::LeftButton);
    EXPECT_EQ(overlay->mode(), ShotMode::rect);
    EXPECT_FALSE(button("windowMode")->isSelected());
    EXPECT_EQ(Settings::instance().mode(), ShotMode::rect) << "the saved mode is not changed";
    QTest::mouseClick(button("fullScreen"), Qt::LeftButton);
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(lastSelected(), QRectF(0, 0, shotW, shotH));

    open();
    QTest::mouseClick(button("cancel"), Qt::LeftButton);
    EXPECT_EQ(cancelled->count(), 1);
}

TEST_F(SelectOverlayTest, TheCrosshairStartsAtThePointerOfCaptureTime) {
    open();
    EXPECT_EQ(overlay->hover(), QPointF(100, 50));
    EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
    // The frame may have been painted during open(), and wait() only sees later emissions, so the
    // count is looked at first.
    ASSERT_TRUE(painted->count() == 1 || painted->wait(2000));
    const QImage frame = overlay->grab().toImage();
    // Below the mode bar: the vertical line through x = 100 is lighter than the dim beside it.
    const int line = qGray(frame.pixel(100, 300)), beside = qGray(frame.pixel(104, 300));
    EXPECT_GT(line, beside + 30);
    // The horizontal line at y = 50 is compared with a point 4 units below it, near the right
    // border and away from the centred mode bar.
    EXPECT_GT(qGray(frame.pixel(630, 50)), qGray(frame.pixel(630, 54)) + 30);
}

// The shapes match the drag kinds: opposite corners share a diagonal, and outside the selection
// the cross announces a new one.
TEST_F(SelectOverlayTest, ThePointerShapeFollowsWhatAPressWouldDrag) {
    open();
    drag(start.topLeft(), start.bottomRight());
    const struct {
        QPointF at;
        Qt::CursorShape shape;
    } cases[] = {{{200, 150}, Qt::SizeAllCursor},   {{100, 150}, Qt::SizeHorCursor},
                 {{200, 200}, Qt::SizeVerCursor},   {{300, 200}, Qt::SizeFDiagCursor},
                 {{300, 100}, Qt::SizeBDiagCursor}, {{500, 300}, Qt::CrossCursor}};
    for (const auto& c : cases) {
        hoverAt(c.at);
        EXPECT_EQ(overlay->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    press({100, 150});
    // Hovering at this point would show the cross; the held drag has to keep the shape of the edge
    // it took.
    moveHeld({500, 300});
    EXPECT_EQ(overlay->cursor().shape(), Qt::SizeHorCursor) << "the drag's shape while dragging";
}

TEST_F(SelectOverlayTest, ARecordingSelectionStartsInRectModeWithItsTexts) {
    const struct {
        const char* lang;
        bool video;
        const char* first;
        const char* take;
    } cases[] = {
        {"fr", true, "Zone", "Enregistrer"},
        {"en", true, "Area", "Record"},
        {"fr", false, "Rectangle", "Capturer"},
        {"en", false, "Rectangle", "Capture"},
    };
    for (const auto& c : cases) {
        // The saved mode is window each time, so a rect mode in the recording cases comes from the
        // video flag and not from the settings.
        open(ShotMode::window, c.video, c.lang);
        EXPECT_EQ(overlay->mode(), c.video ? ShotMode::rect : ShotMode::window) << c.lang;
        EXPECT_EQ(button("rectMode")->text(), QString::fromUtf8(c.first));
        EXPECT_EQ(button("confirm")->text(), QString::fromUtf8(c.take));
    }
    open(ShotMode::full);
    EXPECT_EQ(overlay->mode(), ShotMode::rect) << "full screen opens as rect";
}

// The last area (shot pixels (200, 100)–(600, 400), view units (100, 50)–(300, 200)) is offered
// until a selection is drawn; Enter takes it at once and it is confirmed as an area.
TEST_F(SelectOverlayTest, EnterTakesTheLastAreaUntilADragReplacesIt) {
    const QRectF last(QPointF(200, 100), QPointF(600, 400));
    const QRectF drawn(QPointF(200, 200), QPointF(600, 400));  // start in shot pixels
    const struct {
        const char* name;
        // Runs between the offer and Enter; what it does decides whether the offer is still
        // standing.
        std::function<void()> before;
        std::optional<QRectF> shown;  // view units
        QRectF result;
        bool area;  // confirmed as an area, so kept as the next last one
    } cases[] = {
        {"offered: Enter takes it", [] {}, QRectF(100, 50, 200, 150), last, true},
        {"a click draws nothing and keeps it",
         [this] {
             press({400, 300});
             release({400, 300});
         },
         QRectF(100, 50, 200, 150), last, true},
        {"a drag replaces it", [this] { drag(start.topLeft(), start.bottomRight()); }, std::nullopt,
         drawn, true},
        {"window mode hides it; Enter takes the whole monitor",
         [this] { QTest::mouseClick(button("windowMode"), Qt::LeftButton); }, std::nullopt,
         QRectF(0, 0, shotW, shotH), false},
    };
    for (const auto& c : cases) {
        open();
        // Made anew after each open(), as it has to watch the current overlay; it goes out of
        // scope before the next open() replaces that overlay.
        QSignalSpy areas(overlay.get(), &SelectOverlay::areaConfirmed);
        // Given in shot pixels, while lastAreaShown() answers in view units: (200, 100)–(600, 400)
        // is shown at (100, 50), 200 × 150.
        overlay->offerLastArea(last);
        c.before();
        EXPECT_EQ(overlay->lastAreaShown(), c.shown) << c.name;
        EXPECT_TRUE(key(Qt::Key_Return)) << c.name;
        ASSERT_EQ(selected->count(), 1) << c.name;
        EXPECT_EQ(lastSelected(), c.result) << c.name;
        // Both signals come from one Enter: selected in each case, areaConfirmed only for an area.
        // The whole monitor taken from the window mode must not count as one.
        ASSERT_EQ(areas.count(), c.area ? 1 : 0) << c.name;
        if (c.area) {
            EXPECT_EQ(areas.constLast().at(0).toRectF(), c.result) << c.name;
        }
    }
}

// The dashed outline is painted over the dimmed picture, white dashes over dark.
TEST_F(SelectOverlayTest, TheLastAreaIsOutlinedInDashes) {
    open();
    // The crosshair starts at x = 100, the very column read below, and would otherwise be counted
    // as part of the outline.
    hoverAt({600, 340});  // the crosshair out of the way
    const QImage plain = overlay->grab().toImage();
    overlay->offerLastArea(QRectF(QPointF(200, 100), QPointF(600, 400)));
    const QImage offered = overlay->grab().toImage();
    int white = 0, dark = 0;
    // The edge runs from y = 50 to 200; staying 10 units off both corners reads 130 pixels of this
    // edge alone. Asking for more than 40 of each shade shows that both kinds of dash are there,
    // without fixing their length.
    for (int y = 60; y < 190; ++y) {  // the left edge, view unit 100
        const QRgb p = offered.pixel(100, y);
        white += qGray(p) > 240;
        dark += qGray(p) < 40;
    }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 40);
    EXPECT_EQ(plain.pixel(120, 70), offered.pixel(120, 70)) << "the inside stays dimmed";
}

// Wayland tells no program where the windows are: the window mode says so and falls back to the
// area mode with the whole monitor selected, never an empty picture.
TEST_F(SelectOverlayTest, WithoutAWindowListTheWindowModeSelectsTheWholeMonitor) {
    // Only the start of each tooltip is compared, so the rest of the sentence can change.
    for (const auto& [lang, tip] : {std::pair{"fr", "Wayland ne donne à aucun programme"},
                                    std::pair{"en", "Wayland gives no program the list"}}) {
        open(ShotMode::window, false, lang, false);
        EXPECT_EQ(overlay->mode(), ShotMode::rect) << lang;
        EXPECT_EQ(overlay->selection(), QRectF(0, 0, 640, 360)) << lang;
        EXPECT_TRUE(bar("confirmBar")->isVisible()) << lang;
        EXPECT_TRUE(button("windowMode")->toolTip().startsWith(QString::fromUtf8(tip))) << lang;
    }
    // The whole overlay is selected, so a press at (5, 5) takes its top-left corner and shrinks
    // the selection to (300, 200)–(640, 360). The button then has to select everything again,
    // although the mode was rect already.
    drag(QPointF(5, 5), QPointF(300, 200));
    QTest::mouseClick(button("windowMode"), Qt::LeftButton);
    EXPECT_EQ(overlay->mode(), ShotMode::rect);
    EXPECT_EQ(overlay->selection(), QRectF(0, 0, 640, 360));
    QTest::mouseClick(button("confirm"), Qt::LeftButton);
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(lastSelected(), QRectF(0, 0, shotW, shotH));

    open();
    EXPECT_TRUE(button("windowMode")->toolTip().isEmpty()) << "a system with a window list";
}

}  // namespace
}  // namespace velto
