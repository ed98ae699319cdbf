// The capture controller's flows against a scripted host on the native channel and a recorder
// driven by a scripted stand-in for ffmpeg: the stage transitions, the guards, selections,
// toasts, and failures.
#include "flows/capture_controller.h"
#include "flows/same_area.h"

#include "app/services/recorder_test_support.h"
#include "controller_host.h"
#include "flows/detached_flow.h"
#include "flows/hotkey_table.h"
#include "flows/idle_heap_return.h"
#include "native.h"
#include "services/library.h"
#include "services/linux_ffmpeg_profile.h"
#include "settings/data_dir.h"
#include "settings/settings.h"
#include "support/wait_for.h"

#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velto {

// The names are indexed by the stage's number, so they must follow the order of the enum. The
// function sits beside the enum's namespace members, outside the anonymous one, so that gtest
// finds it when it prints a failed comparison.
void PrintTo(Stage s, std::ostream* os) {
    static const char* const names[] = {"home", "select", "editor", "recording"};
    *os << names[int(s)];
}

namespace {

using namespace std::chrono_literals;
using channel::Map;
using channel::Value;
using test::spinUntil;

// Reports a frame, waits for "q", then writes its output: serves segments and assembly alike.
const char* const recordBody = R"(echo "frame=    1 fps=0.0 q=0.0 size=       0kB" >&2
read -r -n1 _
head -c 5000 /dev/zero > "$out")";

// Chooses how the recorder behind a test behaves; make() turns it into options and, for the last
// four, into a stub script. The tests that only need the recording stage use counting, since its 5
// s countdown leaves time to act before an encoder would start.
enum class Encoder {
    counting,     // a countdown long enough to stop in it
    missing,      // no ffmpeg: the recording fails after a short countdown
    recording,    // records and saves
    unassembled,  // records, but putting the pieces together fails
    noResume,     // records, but the encoder of a resume cannot start
    stalling,     // shows no frame while the file "stall" lies in the test's folder, else records
};

// A toast as the controller published it, with a snapshot of the host calls up to then. The
// snapshot lets a test prove that the window was back before the toast came.
struct Toast {
    QString message;
    std::optional<QString> path;
    QStringList callsBefore;  // the host calls made when it was published
};

// Runs a real controller against a scripted host, scripted sleeps and folders of its own. A test
// calls make() first, then drives the flows with run() or the host's hotkeys and launches, and
// checks the host calls, the stage and the toasts.
class ControllerTest : public ::testing::Test {
public:
    // The settings and the library are single instances shared by the tests in the process, so
    // each test sets every value it could inherit. The scripted shot is 300 × 100 at (1920, 0),
    // while the scripted monitor is 2880 × 1620 there at scale 1.5; tests of selections count with
    // the first, tests of full recordings with the second.
    ControllerTest() {
        Settings::instance().update({.lang = "en",
                                     .mode = ShotMode::rect,
                                     .delay = 0,
                                     .videoFull = false,
                                     .mic = false,
                                     .micDevice = "",
                                     .sysAudio = false,
                                     .autoCopy = true,
                                     .autoSave = true,
                                     .lastAreas = std::vector<LastArea>()});
        Library::instance().setFolders({folders.filePath("Pictures"), folders.filePath("Videos")});
        host.answer("capture", test::shotReply(1920, 0, 300, 100));
        host.answer("cursorMonitor", test::monitorReply(1920, 0, 2880, 1620, 1.5));
        host.answer("copyImage", true);
        host.answer("saveImage", true);
    }
    // Leaves nothing running for the next test: a recording is stopped, flows get 5 s to end, and
    // the recorder must be idle. A test that never built a controller has nothing to check.
    ~ControllerTest() override {
        if (!c) return;
        if (c->stage() == Stage::recording) test::waitFor(c->stopVideo());
        EXPECT_TRUE(spinUntil([&] { return !c->busy() && !c->stopping(); }, 5s));
        EXPECT_EQ(c->recorder().state(), RecState::idle);
        // Without a stub there are no process ids and the loop does nothing.
        for (qint64 pid : stub ? stub->pids() : std::vector<qint64>())
            EXPECT_FALSE(test::processAlive(pid)) << "an encoder outlived the test: " << pid;
    }

    // Builds the controller for the chosen encoder and wires it to the fixture. It can be called
    // again in one test; the former controller is then replaced.
    CaptureController& make(Encoder encoder = Encoder::counting) {
        RecorderOptions r{QString(), std::make_shared<LinuxFfmpegProfile>(":0"),
                          folders.filePath("rec"), 300ms, 10ms};
        // Each step of the countdown takes 5 s here, so a test can stop in it without racing the
        // encoder.
        if (encoder == Encoder::counting) r.countdownStep = 5s;
        if (encoder == Encoder::missing) r.ffmpeg = folders.filePath("no-ffmpeg");
        if (encoder == Encoder::recording) stub = std::make_unique<test::FfmpegStub>(recordBody);
        // The check is put before the normal body and exits for a command line containing
        // "faststart". Segments are still written; the step that joins them fails.
        if (encoder == Encoder::unassembled)
            stub = std::make_unique<test::FfmpegStub>(
                QStringLiteral("if [[ \"$*\" == *faststart* ]]; then exit 1; fi\n") + recordBody);
        // Fails only for a command line ending in seg1.mp4, the piece begun by the first resume.
        // The piece before it, seg0.mp4, records normally.
        if (encoder == Encoder::noResume)
            stub = std::make_unique<test::FfmpegStub>(
                QStringLiteral("if [[ \"$*\" == *seg1.mp4 ]]; then exit 1; fi\n") + recordBody);
        if (encoder == Encoder::stalling) {
            // The script looks for the file at each start, so a test can end the stall by removing
            // it. With exec the sleep takes over the script's process, so ending that process id
            // ends the sleep too.
            stub = std::make_unique<test::FfmpegStub>(
                QStringLiteral("if [[ -e '%1' ]]; then exec sleep 30; fi\n%2")
                    .arg(folders.filePath("stall"), recordBody));
            r.startTimeout = 300ms;
        }
        if (stub) r.ffmpeg = stub->path();
        c.reset();  // a live one would hold the working folder
        c = std::make_unique<CaptureController>(ControllerOptions{
            .recorder = r, .sleep = sleeps.sleeper(), .overlayWait = 10s, .monitors = [this] {
                return monitors;
            }});
        // Plays the part of the overlay: on reaching the selection stage it reports a painted
        // frame. The call is queued so that it arrives after the change signal has been delivered,
        // not in the middle of it. A test that clears paintOverlay makes the report itself.
        QObject::connect(c.get(), &CaptureController::changed, c.get(), [this] {
            if (c->stage() == Stage::select && paintOverlay)
                QMetaObject::invokeMethod(
                    c.get(), [this] { c->overlayPainted(); }, Qt::QueuedConnection);
        });
        QObject::connect(c.get(), &CaptureController::toasts, c.get(),
                         [this](const QString& m, const std::optional<QString>& p) {
                             // The host calls are copied at this moment; read later, they would
                             // include what came after the toast.
                             toasts.push_back({m, p, host.methods()});
                         });
        return *c;
    }

    // Waits for the flow to finish and lets its exception through, which the failure tests rely
    // on.
    void run(QCoro::Task<> flow) { test::waitFor(std::move(flow)); }

    // Writes a plain one-colour picture to the test's folder and returns its path. The name's
    // extension selects the file format.
    QString writePicture(const QString& name, QSize size = {40, 30}) {
        const QString path = folders.filePath(name);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(path);
        return path;
    }
    // Opens a picture from disk, which needs no screenshot. As in the other enter helpers, a
    // failing ASSERT leaves only the helper, and the test goes on after it.
    void enterEditor() {
        run(c->openImage(writePicture("doc.png")));
        ASSERT_EQ(c->stage(), Stage::editor);
    }
    // Sets the settings that lead through the overlay first: in full mode, or with a full
    // recording, the selection stage would be skipped.
    void enterSelect(bool video) {
        Settings::instance().update({.mode = ShotMode::rect, .videoFull = false});
        run(video ? c->newVideo() : c->newImage());
        ASSERT_EQ(c->stage(), Stage::select);
    }
    // Records the whole monitor, the way into the recording stage that needs no selection. The
    // videoFull setting stays on afterwards, so a test that wants a region next has to clear it.
    void enterRecording() {
        Settings::instance().update({.videoFull = true});
        run(c->newVideo());
        ASSERT_EQ(c->stage(), Stage::recording);
    }
    // The argument of the latest call of that method. It has to be a map, as the result is
    // dereferenced without a check.
    Map argument(const QString& method) const { return *host.last(method).argument.asMap(); }

    test::ControllerHost host;
    test::SleepLog sleeps;
    QTemporaryDir folders;
    bool paintOverlay = true;
    std::unique_ptr<test::FfmpegStub> stub;
    std::vector<Monitor> monitors;  // the desktop's monitors: none unless a test adds some
    // Declared after the host, the folders, the stub and the monitors, so it is destroyed before
    // them; its callbacks read this fixture.
    std::unique_ptr<CaptureController> c;
    std::vector<Toast> toasts;
};

// Builds the position and size part of a host call's argument, to be completed by with().
Map area(int x, int y, int w, int h) {
    return Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Works on a copy, so calls can be nested: with(with(area(...), "t", 5), "show", true). A key
// already present is replaced.
Map with(Map m, const char* key, Value v) {
    m.insert_or_assign(key, std::move(v));
    return m;
}

// ---- Stage transitions -------------------------------------------------------------------------

enum class DocAfter { kept, replaced, dropped };

// One row of the table below: where the test begins, what it does, and the stage and document it
// must end with.
struct TransitionCase {
    const char* name;
    bool fromEditor;
    Encoder encoder;
    std::function<void(ControllerTest&)> act;
    Stage to;
    // Compared with the document held before the act. From home that one is null, so kept then
    // means that there is still no document.
    DocAfter doc;
};

// Makes gtest print the row's name; without it the parameter would be shown as raw bytes.
void PrintTo(const TransitionCase& t, std::ostream* os) {
    *os << t.name;
}

// The whole fixture with a table row as its parameter, so each row runs as a test with a
// controller of its own.
class StageTransitions : public ControllerTest,
                         public ::testing::WithParamInterface<TransitionCase> {};

// Takes the document after the optional step into the editor and before the act, then compares
// pointers: the same document must survive, not merely an equal one.
TEST_P(StageTransitions, LeadToTheirStage) {
    const TransitionCase& t = GetParam();
    make(t.encoder);
    if (t.fromEditor) enterEditor();
    const std::shared_ptr<EditorDoc> before = c->doc();
    t.act(*this);
    EXPECT_EQ(c->stage(), t.to);
    switch (t.doc) {
        case DocAfter::kept:
            EXPECT_EQ(c->doc(), before);
            break;
        case DocAfter::replaced:
            ASSERT_TRUE(c->doc());
            EXPECT_NE(c->doc(), before);
            break;
        case DocAfter::dropped:
            EXPECT_FALSE(c->doc());
            break;
    }
    // Only the selection stage works on a shot. In the other stages it must be released, or its
    // pixels would stay in memory.
    if (t.to != Stage::select) {
        EXPECT_FALSE(c->shot()) << "the shot goes with the overlay";
    }
}

// Full mode opens no overlay, so the flow ends in the editor by itself.
void fullScreenshot(ControllerTest& f) {
    Settings::instance().update({.mode = ShotMode::full});
    f.run(f.c->newImage());
}
// For the modes that go through the overlay; the flow ends with the selection open.
void screenshotIn(ShotMode mode, ControllerTest& f) {
    Settings::instance().update({.mode = mode});
    f.run(f.c->newImage());
}
// Also checks that the open selection is meant for a video, which the stage alone does not tell.
void regionRecording(ControllerTest& f) {
    Settings::instance().update({.videoFull = false});
    f.run(f.c->newVideo());
    EXPECT_TRUE(f.c->selectingVideo());
}
// The rectangle lies well inside the 300 × 100 shot, so neither clipping nor the lower size limit
// plays a part.
void confirmScreenshot(ControllerTest& f) {
    f.enterSelect(false);
    f.run(f.c->selected(QRectF(10, 10, 50, 40)));
}
// The same rectangle as for a screenshot, but the selection was opened for a video, so confirming
// it starts the recorder.
void confirmRecording(ControllerTest& f) {
    f.enterSelect(true);
    f.run(f.c->selected(QRectF(10, 10, 50, 40)));
}
// The edges 5 and 6.4 round to 5 and 6, which leaves a width of 1 pixel, under the limit of 2. The
// flow must go back to where it began.
void confirmTiny(ControllerTest& f) {
    f.enterSelect(false);
    f.run(f.c->selected(QRectF(5, 5, 1.4, 40)));
}
// Uses a video selection; the rows check that it returns to home or to the editor, depending on
// where it began.
void cancel(ControllerTest& f) {
    f.enterSelect(true);
    f.run(f.c->cancelSelect());
}
// With the counting encoder the stop falls into the countdown, so no video results and only the
// stage matters.
void stop(ControllerTest& f) {
    f.enterRecording();
    f.run(f.c->stopVideo());
}
// Nothing is called to end the recording. The controller has to leave the stage by itself when the
// recorder reports that it found no encoder.
void recorderFails(ControllerTest& f) {
    f.enterRecording();
    EXPECT_TRUE(spinUntil([&] { return f.c->stage() != Stage::recording; }, 5s));
}
// Opens a second file, so from the editor the document must be another one than before.
void openOther(ControllerTest& f) {
    f.run(f.c->openImage(f.writePicture("other.png")));
}

// The columns are name, start in the editor, encoder, act, final stage and document. Most acts
// have a row from home and one from the editor, since a flow that gives up must return to the
// stage it came from.
const TransitionCase transitionCases[] = {
    {"FullScreenshotFromHome", false, Encoder::counting, fullScreenshot, Stage::editor,
     DocAfter::replaced},
    {"FullScreenshotFromEditor", true, Encoder::counting, fullScreenshot, Stage::editor,
     DocAfter::replaced},
    {"RectScreenshotFromHome", false, Encoder::counting,
     [](ControllerTest& f) { screenshotIn(ShotMode::rect, f); }, Stage::select, DocAfter::kept},
    {"WindowScreenshotFromEditor", true, Encoder::counting,
     [](ControllerTest& f) { screenshotIn(ShotMode::window, f); }, Stage::select, DocAfter::kept},
    {"FullMonitorRecordingFromHome", false, Encoder::counting,
     [](ControllerTest& f) { f.enterRecording(); }, Stage::recording, DocAfter::kept},
    {"FullMonitorRecordingFromEditor", true, Encoder::counting,
     [](ControllerTest& f) { f.enterRecording(); }, Stage::recording, DocAfter::kept},
    {"RegionRecordingFromHome", false, Encoder::counting, regionRecording, Stage::select,
     DocAfter::kept},
    {"RegionRecordingFromEditor", true, Encoder::counting, regionRecording, Stage::select,
     DocAfter::kept},
    {"ConfirmedScreenshotFromHome", false, Encoder::counting, confirmScreenshot, Stage::editor,
     DocAfter::replaced},
    {"ConfirmedScreenshotFromEditor", true, Encoder::counting, confirmScreenshot, Stage::editor,
     DocAfter::replaced},
    {"ConfirmedRecordingFromEditor", true, Encoder::counting, confirmRecording, Stage::recording,
     DocAfter::kept},
    {"TinySelectionFromHome", false, Encoder::counting, confirmTiny, Stage::home, DocAfter::kept},
    {"TinySelectionFromEditor", true, Encoder::counting, confirmTiny, Stage::editor,
     DocAfter::kept},
    {"CancelFromHome", false, Encoder::counting, cancel, Stage::home, DocAfter::kept},
    {"CancelFromEditor", true, Encoder::counting, cancel, Stage::editor, DocAfter::kept},
    {"StopFromHome", false, Encoder::counting, stop, Stage::home, DocAfter::kept},
    {"StopFromEditor", true, Encoder::counting, stop, Stage::editor, DocAfter::kept},
    {"RecorderFailureFromHome", false, Encoder::missing, recorderFails, Stage::home,
     DocAfter::kept},
    {"RecorderFailureFromEditor", true, Encoder::missing, recorderFails, Stage::editor,
     DocAfter::kept},
    {"GoHome", true, Encoder::counting, [](ControllerTest& f) { f.c->goHome(); }, Stage::home,
     DocAfter::dropped},
    {"OpenImageFromHome", false, Encoder::counting, openOther, Stage::editor, DocAfter::replaced},
    {"OpenImageFromEditor", true, Encoder::counting, openOther, Stage::editor, DocAfter::replaced},
};

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, StageTransitions, ::testing::ValuesIn(transitionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Screenshot flow ---------------------------------------------------------------------------

TEST_F(ControllerTest, FullScreenshotCopiesSavesAndOpensTheEditorWithoutOverlay) {
    // A full screenshot with a delay, followed from the first host call to the document. There
    // must be no "cover" among the calls, because nothing has to be selected.
    make();
    Settings::instance().update({.mode = ShotMode::full, .delay = 3});
    run(c->newImage());
    EXPECT_EQ(host.methods(),
              QStringList({"hide", "capture", "copyImage", "saveImage", "uncover"}));
    // The chosen 3 s and the 180 ms for the screen to settle are asked for as one sleep.
    EXPECT_EQ(sleeps.requested, std::vector{3180ms});
    const QString saved = *argument("saveImage").at("path").asString();
    EXPECT_EQ(QFileInfo(saved).dir().path(), Library::instance().images());
    ASSERT_TRUE(c->doc());
    // The document must point to the very file the host was told to write, so the path is taken
    // from the call rather than worked out again here.
    EXPECT_EQ(c->doc()->file, saved);
    EXPECT_EQ(c->doc()->image.size(), QSize(300, 100));
    // The clipboard and the file get the same pixels.
    EXPECT_EQ(argument("copyImage").at("pixels"), argument("saveImage").at("pixels"));
    EXPECT_EQ(argument("uncover"), Map({{"show", true}}));
    EXPECT_FALSE(c->busy());
}

// The screen is given time to settle after "hide" unless the host tells that the window was not
// on it; the delay the user chose is waited either way.
TEST_F(ControllerTest, TheSettleWaitIsSkippedOnlyWhenTheHostSaysTheWindowWasNotShown) {
    // Replies of the host to "hide" with the sleeps they must lead to. Only a true reply drops the
    // 180 ms: no value, false and the number 1 all keep it. With a delay of 3 s that gives 3180 ms
    // or 3000 ms.
    struct Case {
        Value hideReply;
        int delay;
        std::vector<std::chrono::milliseconds> sleeps;
    };
    const Case cases[] = {
        {Value(), 0, {180ms}},  {false, 0, {180ms}}, {true, 0, {}},
        {Value(), 3, {3180ms}}, {true, 3, {3000ms}}, {Value(1), 0, {180ms}},
    };
    make();
    for (const Case& k : cases) {
        host.answer("hide", k.hideReply);
        Settings::instance().update({.mode = ShotMode::full, .delay = k.delay});
        // The log gathers sleeps over all rows, so it is emptied before each one.
        sleeps.requested.clear();
        run(c->newImage());
        EXPECT_EQ(sleeps.requested, k.sleeps) << &k - cases;
        // The calls are not cleared between rows, so row 0 expects one capture, row 1 two, and so
        // on.
        EXPECT_EQ(host.count("capture"), &k - cases + 1) << "captured anyway";
    }
}

// The host hears with "hide" whether the grab will probably be shown in the overlay, so that it
// can prepare the monitor's cover during the wait; flows that show no overlay do not ask for it.
TEST_F(ControllerTest, HideTellsTheHostWhetherTheOverlayWillFollow) {
    // Each row starts a flow and names the argument "hide" must carry: a map asking for the cover,
    // or no value at all.
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(CaptureController&)> start;
        Value hideArgument;
    };
    const Value cover = Map{{"cover", true}};
    const Case cases[] = {
        {"full monitor", [](CaptureController& c) { return c.newImage(ShotMode::full, 0); },
         Value()},
        {"area", [](CaptureController& c) { return c.newImage(ShotMode::rect, 0); }, cover},
        {"window", [](CaptureController& c) { return c.newImage(ShotMode::window, 0); }, cover},
        {"same area again", [](CaptureController& c) { return c.newImageOfLastArea(0); }, Value()},
        {"recorded area", [](CaptureController& c) { return c.newVideo(); }, cover},
    };
    make();
    Settings::instance().update({.videoFull = false});
    for (const Case& k : cases) {
        // A row that took a full screenshot leaves the editor open; the next one starts from home
        // again.
        c->goHome();
        run(k.start(*c));
        EXPECT_EQ(host.last("hide").argument, k.hideArgument) << k.name;
        // Closes the overlay of the rows that opened one.
        run(c->cancelSelect());
    }
}

// The heap's free memory goes back once the program has rested for the wait: not while the
// overlay is up, and the wait starts again with each flow.
TEST_F(ControllerTest, FreedMemoryIsGivenBackOnlyAfterARest) {
    make();
    int given = 0;
    // Waits 150 ms of rest, so the pauses of 300 ms below are twice as long as needed. The count
    // stays 0 while the overlay is open, reaches 1 after the cancel and stays there, as one rest
    // gives the memory back once.
    IdleHeapReturn idle(*c, 150ms, [&] { ++given; });
    run(c->newImage(ShotMode::rect, 0));
    ASSERT_EQ(c->stage(), Stage::select);
    QTest::qWait(300);
    EXPECT_EQ(given, 0);
    run(c->cancelSelect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return given == 1; }, 2000));
    QTest::qWait(300);
    EXPECT_EQ(given, 1);
}

// Holds back the overlay's report so that the moment before it can be looked at. The shot is ready
// and the stage has changed, yet "cover" must wait; otherwise the window would cover the monitor
// before its picture was drawn.
TEST_F(ControllerTest, TheWindowCoversTheMonitorOnlyAfterTheOverlayWasDrawn) {
    make();
    paintOverlay = false;
    bool done = false;
    // The coroutine reads its captures through the closure object, so the closure is a named local
    // that lives until the flow is done.
    auto flow = [&]() -> QCoro::Task<> {
        co_await c->newImage();
        done = true;
    };
    auto running = flow();
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::select; }, 5s));
    EXPECT_FALSE(c->shotImage().isNull());
    EXPECT_FALSE(c->selectingVideo());
    // Gives a premature cover time to show up. The flow is still suspended, which busy() confirms.
    QTest::qWait(50);
    EXPECT_EQ(host.count("cover"), 0);
    EXPECT_TRUE(c->busy());
    c->overlayPainted();
    ASSERT_TRUE(spinUntil([&] { return done; }, 5s));
    EXPECT_EQ(host.methods(), QStringList({"hide", "capture", "cover"}));
    // The window covers the shot's own rectangle, and it is activated so that it can take the
    // selection's keys.
    EXPECT_EQ(argument("cover"), with(area(1920, 0, 300, 100), "activate", true));
    EXPECT_EQ(sleeps.requested, std::vector{180ms});
    EXPECT_FALSE(c->busy());
}

// The left edge 0.4 becomes 0 and the right edge 200.6 becomes 201, so the width is 201. Rounding
// the width itself, 200.2, would lose a column. Vertically 10 and 60.5 become 10 and 61, which
// gives 51 rows.
TEST_F(ControllerTest, EdgesAreRoundedBeforeTheWidthIsTaken) {
    make();
    enterSelect(false);
    run(c->selected(QRectF(QPointF(0.4, 10), QPointF(200.6, 60.5))));
    ASSERT_EQ(c->stage(), Stage::editor);
    const QImage& picture = c->doc()->image;
    ASSERT_EQ(picture.size(), QSize(201, 51));
    // The crop starts at shot pixel (0, 10): compare with the scripted picture.
    const Shot whole(test::shotReply(1920, 0, 300, 100));
    // This image only wraps the shot's bytes, so the shot has to stay alive while it is used.
    const QImage all(reinterpret_cast<const uchar*>(whole.pixels().data()), 300, 100,
                     QImage::Format_RGB32);
    EXPECT_EQ(picture.copy(), all.copy(0, 10, 201, 51));
    EXPECT_EQ(*argument("copyImage").at("w").asInteger(), 201);
}

// The rows fail the limit in different ways: 5 to 6.4 rounds to 1 pixel of width, 5 to 6.49 to 1
// of height, 299 to 349 is clipped at 300 and leaves 1, the fourth lies wholly outside the shot,
// and the last has no number for its left edge.
TEST_F(ControllerTest, SelectionsUnderTwoPixelsAfterRoundingAndClippingCancel) {
    make();
    for (const QRectF& rect :
         {QRectF(5, 5, 1.4, 40), QRectF(5, 5, 40, 1.49), QRectF(299, 10, 50, 50),
          QRectF(-80, -80, 40, 40), QRectF(qQNaN(), 0, 10, 10)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(rect.x())
                         .arg(rect.y())
                         .arg(rect.width())
                         .arg(rect.height())
                         .toStdString());
        enterSelect(false);
        // Cleared after the selection has opened, so that only the calls made by the refused
        // rectangle remain.
        host.calls.clear();
        run(c->selected(rect));
        EXPECT_EQ(c->stage(), Stage::home);
        EXPECT_EQ(host.methods(), QStringList({"uncover"}));
        EXPECT_FALSE(c->shot());
    }
}

// One combination of settings and host answers, with the toast it must give; no message means that
// no toast may appear.
struct ToastCase {
    const char* lang;
    bool autoCopy, autoSave;
    Value copyAnswer, saveAnswer;  // none: an error reply
    std::optional<QString> message;
    bool withPath;
};

// The message must name what succeeded, not what was asked for. With both settings on and a failed
// save, it speaks of the copy alone and offers no path; when nothing succeeded, it stays silent.
TEST_F(ControllerTest, ScreenshotToastsNameWhatHappenedInBothLanguages) {
    const Value error;
    const ToastCase cases[] = {
        {"fr", true, true, true, true, "Capture copiée et enregistrée", true},
        {"en", true, true, true, true, "Screenshot copied and saved", true},
        {"fr", true, false, true, true, "Capture copiée", false},
        {"en", true, false, true, true, "Screenshot copied", false},
        {"fr", false, true, true, true, "Capture enregistrée", true},
        {"en", false, true, true, true, "Screenshot saved", true},
        {"fr", false, false, true, true, std::nullopt, false},
        {"en", false, false, true, true, std::nullopt, false},
        // A failed save leaves the document without a file.
        {"fr", true, true, true, false, "Capture copiée", false},
        {"en", true, true, true, false, "Screenshot copied", false},
        {"en", false, true, true, false, std::nullopt, false},
        {"en", true, true, true, error, "Screenshot copied", false},
        // A clipboard that did not take the picture is not reported as copied.
        {"fr", true, true, false, true, "Capture enregistrée", true},
        {"en", true, false, false, true, std::nullopt, false},
        {"en", true, false, error, true, std::nullopt, false},
    };
    make();
    Settings::instance().update({.mode = ShotMode::full});
    for (const ToastCase& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.lang << " copy " << t.autoCopy << " save "
                                          << t.autoSave << " row " << (&t - cases));
        Settings::instance().update(
            {.lang = t.lang, .autoCopy = t.autoCopy, .autoSave = t.autoSave});
        // Scripted answers last until they are changed, so both are set again in each row. A null
        // answer stands for an error reply.
        t.copyAnswer.isNull() ? host.fail("copyImage") : host.answer("copyImage", t.copyAnswer);
        t.saveAnswer.isNull() ? host.fail("saveImage") : host.answer("saveImage", t.saveAnswer);
        toasts.clear();
        host.calls.clear();
        run(c->newImage());
        ASSERT_EQ(c->stage(), Stage::editor);
        // A setting that is off must keep the call from being made at all, whatever the host would
        // have answered.
        EXPECT_EQ(host.count("copyImage"), t.autoCopy ? 1 : 0);
        EXPECT_EQ(host.count("saveImage"), t.autoSave ? 1 : 0);
        const std::optional<QString> file = c->doc()->file;
        EXPECT_EQ(file.has_value(), t.withPath);
        if (!t.message) {
            EXPECT_TRUE(toasts.empty());
            continue;
        }
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].message, *t.message);
        // The toast's path is the document's file, so both are missing together when the save
        // failed.
        EXPECT_EQ(toasts[0].path, file);
        EXPECT_EQ(toasts[0].callsBefore.last(), "uncover") << "shown once the window is back";
    }
}

// Tries a file that is no picture and one that does not exist, in two languages, which makes four
// toasts: the first is French, the last English. The open document must stay the same object.
TEST_F(ControllerTest, AnUnreadableImageOnlyToasts) {
    make();
    enterEditor();
    const auto doc = c->doc();
    QFile broken(folders.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    for (const char* lang : {"fr", "en"}) {
        Settings::instance().update({.lang = lang});
        run(c->openImage(broken.fileName()));
        run(c->openImage(folders.filePath("missing.png")));
    }
    ASSERT_EQ(toasts.size(), 4u);
    EXPECT_EQ(toasts[0].message, "Image illisible");
    EXPECT_EQ(toasts[3].message, "Unreadable image");
    EXPECT_FALSE(toasts[3].path);
    EXPECT_EQ(c->doc(), doc);
    EXPECT_EQ(c->stage(), Stage::editor);
}

// ---- Guards ------------------------------------------------------------------------------------

TEST_F(ControllerTest, HotkeysDuringTheDelayOrOverTheOverlayDoNothing) {
    make();
    Settings::instance().update({.mode = ShotMode::rect, .delay = 5});
    // Keeps the flow inside its sleep until release() is called, so the presses below surely fall
    // into the delay.
    sleeps.held = true;
    host.press(screenshotHotkey);
    ASSERT_TRUE(spinUntil([&] { return sleeps.requested.size() == 1; }, 5s));
    EXPECT_EQ(sleeps.requested[0], 5180ms);
    for (int id : {screenshotHotkey, printScreenHotkey, recordingHotkey}) host.press(id);
    QTest::qWait(50);
    // Cleared before the release so that later sleeps are not held as well.
    sleeps.held = false;
    sleeps.release();
    ASSERT_TRUE(spinUntil([&] { return !c->busy(); }, 5s));
    ASSERT_EQ(c->stage(), Stage::select);
    for (int id : {int(screenshotHotkey), int(printScreenHotkey), int(recordingHotkey), 7})
        host.press(id);
    QTest::qWait(50);
    // A press that had been queued or had started a second flow would show here as another "hide".
    EXPECT_EQ(host.methods(), QStringList({"hide", "capture", "cover"}));
    EXPECT_EQ(sleeps.requested.size(), 1u);
}

// The recording hotkey toggles, and the screenshot keys are dead while the record bar is up. The
// long countdown makes sure that the recording is still there for each press.
TEST_F(ControllerTest, WhileRecordingOnlyTheRecordingHotkeyActsAndItStops) {
    make();
    Settings::instance().update({.videoFull = true});
    host.press(recordingHotkey);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::recording && !c->busy(); }, 5s));
    ASSERT_EQ(c->recorder().state(), RecState::countdown);
    // The recorder has asked where its pictures come from.
    ASSERT_TRUE(spinUntil([&] { return host.methods().contains("castStart"); }, 5s));
    // Cleared only after "castStart" has come, as it may arrive late and would then be taken for
    // an effect of the keys.
    host.calls.clear();
    host.press(printScreenHotkey);
    host.press(screenshotHotkey);
    QTest::qWait(50);
    EXPECT_TRUE(host.calls.empty());
    // Pressed twice in a row: a second stop or a new recording would add calls to the list checked
    // below.
    host.press(recordingHotkey);
    host.press(recordingHotkey);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::home && !c->stopping(); }, 5s));
    QTest::qWait(50);
    EXPECT_EQ(host.methods(), QStringList({"frame-off", "exclude", "uncover"}))
        << "the second press found a stop under way";
    EXPECT_TRUE(toasts.empty()) << "stopped during the countdown";
}

// From home, the print screen key takes a full screenshot and the recording key opens a selection
// for a video, both as the settings say.
TEST_F(ControllerTest, HotkeysFromHomeStartTheirFlow) {
    make();
    Settings::instance().update({.mode = ShotMode::full});
    host.press(printScreenHotkey);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::editor && !c->busy(); }, 5s));
    c->goHome();
    Settings::instance().update({.videoFull = false});
    host.press(recordingHotkey);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::select && !c->busy(); }, 5s));
    EXPECT_TRUE(c->selectingVideo());
}

// ---- Requests of a start of the program ------------------------------------------------------

TEST_F(ControllerTest, ALaunchedScreenshotTakesItsOwnModeAndDelayAndLeavesTheSettings) {
    make();
    Settings::instance().update({.mode = ShotMode::rect, .delay = 5});
    host.launch(Map{{"action", "screenshot"}, {"mode", "full"}, {"delay", 0}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::editor && !c->busy(); }, 5s));
    EXPECT_EQ(sleeps.requested, std::vector{180ms});
    EXPECT_EQ(host.count("cover"), 0) << "no overlay in full mode";
    EXPECT_EQ(Settings::instance().mode(), ShotMode::rect);
    EXPECT_EQ(Settings::instance().delay(), 5);

    c->goHome();
    // With neither mode nor delay in the request, the settings decide: 5 s and 180 ms, and the
    // overlay for mode rect.
    host.launch(Map{{"action", "screenshot"}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::select && !c->busy(); }, 5s))
        << "the settings' mode";
    EXPECT_EQ(sleeps.requested.back(), 5180ms) << "the settings' delay";
}

// A launched screenshot of the last area takes the area kept for the monitor under the pointer
// without an overlay; when that monitor keeps none for its present geometry, the overlay opens
// in mode rect and says so.
TEST_F(ControllerTest, ALaunchedLastAreaScreenshotTakesTheKeptAreaOrSelects) {
    make();
    const QRect monitor(1920, 0, 300, 100);  // the scripted shot's monitor
    // The kept entry holds the monitor's rectangle, its scale and the area within it. At scale 1
    // the area's numbers are also the shot's pixels, so the crop below uses them directly.
    Settings::instance().update(
        {.lastAreas = std::vector<LastArea>{{monitor, 1, {10, 20, 120, 50}}}});
    host.launch(Map{{"action", "screenshot"}, {"mode", "last"}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::editor && !c->busy(); }, 5s));
    EXPECT_EQ(host.count("cover"), 0) << "no overlay";
    const Shot whole(test::shotReply(1920, 0, 300, 100));
    const QImage all(reinterpret_cast<const uchar*>(whole.pixels().data()), 300, 100,
                     QImage::Format_RGB32);
    EXPECT_EQ(c->doc()->image.copy(), all.copy(10, 20, 120, 50));

    c->goHome();
    // Same origin but another size: the entry is for 1920 × 1080 while the shot's monitor is 300 ×
    // 100. The area must not be applied to it, so the user selects again.
    Settings::instance().update(
        {.lastAreas = std::vector<LastArea>{{QRect(1920, 0, 1920, 1080), 1, {10, 20, 120, 50}}}});
    host.launch(Map{{"action", "screenshot"}, {"mode", "last"}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::select && !c->busy(); }, 5s))
        << "the monitor changed since";
    EXPECT_TRUE(c->lastAreaMissing());
    // The notice belongs to the one selection it was raised for and must be gone in the next.
    run(c->cancelSelect());
    run(c->newImage());
    EXPECT_FALSE(c->lastAreaMissing()) << "a plain screenshot says nothing of it";
    run(c->cancelSelect());
}

// The settings keep the area in logical units of its monitor; the shot gets it back in pixels.
TEST_F(ControllerTest, TheLastAreaIsKeptInLogicalUnitsOfItsMonitor) {
    // At scale 1.5 the pixels 300, 150, 600, 450 are stored as 200, 100, 400, 300, and reading
    // them back multiplies them again. The scale is part of the match: the same rectangle at scale
    // 1 finds nothing.
    const Monitor scaled(test::monitorReply(1920, 0, 2880, 1620, 1.5));
    rememberLastArea(scaled, QRectF(300, 150, 600, 450));
    ASSERT_FALSE(Settings::instance().lastAreas().empty());
    EXPECT_EQ(Settings::instance().lastAreas().front(),
              (LastArea{{1920, 0, 2880, 1620}, 1.5, {200, 100, 400, 300}}));
    EXPECT_EQ(lastAreaInShot(scaled), QRectF(300, 150, 600, 450));
    EXPECT_EQ(lastAreaInShot(Monitor(test::monitorReply(1920, 0, 2880, 1620, 1))), std::nullopt);
    // Half a pixel of width leaves no usable area, so the entry kept before must survive.
    rememberLastArea(scaled, QRectF(0, 0, 0.5, 10));
    EXPECT_EQ(lastAreaInShot(scaled), QRectF(300, 150, 600, 450)) << "nothing to keep";
}

// A picture opens where the gallery could open one; the requests of a recording act as its
// hotkey, and requests the app cannot read do nothing.
TEST_F(ControllerTest, LaunchedPicturesOpenOnlyOutsideAFlow) {
    make();
    Settings::instance().update({.videoFull = true});
    const QString first = writePicture("first.png");
    host.launch(Map{{"action", "open"}, {"file", first}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::editor; }, 5s));
    ASSERT_TRUE(c->doc());
    EXPECT_EQ(c->doc()->file, first);

    host.launch(Map{{"action", "record"}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::recording && !c->busy(); }, 5s));
    ASSERT_TRUE(spinUntil([&] { return host.methods().contains("castStart"); }, 5s));
    const auto doc = c->doc();
    host.calls.clear();
    // The first two are valid requests that come at the wrong time; the others have an unknown
    // mode, an unknown action, or are no map at all.
    for (const Value& request : {Value(Map{{"action", "open"}, {"file", writePicture("b.png")}}),
                                 Value(Map{{"action", "screenshot"}}),
                                 Value(Map{{"action", "screenshot"}, {"mode", "wide"}}),
                                 Value(Map{{"action", "erase"}}), Value("record")})
        host.launch(request);
    QTest::qWait(50);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(c->doc(), doc);
    EXPECT_EQ(c->stage(), Stage::recording);

    host.launch(Map{{"action", "record"}});
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::editor && !c->stopping(); }, 5s))
        << "a second request stops the recording";
    EXPECT_EQ(c->doc(), doc);
}

// ---- Recording ---------------------------------------------------------------------------------

TEST_F(ControllerTest, FullMonitorRecordingHasNoRingAndTheBarAtTheTopCentre) {
    make();
    enterRecording();
    EXPECT_EQ(host.methods(), QStringList({"hide", "cursorMonitor", "exclude", "cover"}));
    EXPECT_EQ(sleeps.requested, std::vector{180ms});
    EXPECT_EQ(argument("exclude"), Map({{"on", true}}));
    // Monitor 2880 × 1620 at (1920, 0), scale 1.5: a 450 × 84 bar 15 below the top.
    EXPECT_EQ(argument("cover"), with(area(1920 + 1215, 15, 450, 84), "activate", false));
}

TEST_F(ControllerTest, WithASecondMonitorTheBarOfAFullRecordingGoesThere) {
    // The first monitor is the one being recorded; the bar must go to the other, out of the
    // picture. There it is centred at (1920 − 300) / 2 = 810, 10 below the top, at scale 1. The
    // list is set before make(), though the controller asks for it through a callback.
    monitors = {Monitor(test::monitorReply(1920, 0, 2880, 1620, 1.5)),
                Monitor(test::monitorReply(0, 0, 1920, 1080))};
    make();
    enterRecording();
    EXPECT_EQ(argument("cover"), with(area(810, 10, 300, 56), "activate", false));
}

TEST_F(ControllerTest, ARegionIsOutlinedAndTheWholeShotCountsAsFull) {
    make();
    // A monitor left of the origin, so a mistake in adding negative offsets would show.
    host.answer("capture", test::shotReply(-1280, 200, 1280, 720, 1.5));
    enterSelect(true);
    run(c->selected(QRectF(100.2, 300, 400, 200)));
    // Skips the "hide", "capture" and "cover" of the selection.
    EXPECT_EQ(host.methods().mid(3), QStringList({"exclude", "frame", "cover"}));
    // The left edge 100.2 rounds to 100, and the shot's origin is added: −1280 + 100 = −1180 and
    // 200 + 300 = 500.
    EXPECT_EQ(argument("frame"), with(with(area(-1180, 500, 400, 200), "t", 5), "show", true));
    // The bar is centred over the area, −1180 + 200 − 225 = −1205, and stands 15 above it: 500 −
    // 84 − 15 = 401.
    EXPECT_EQ(argument("cover"), with(area(-1205, 401, 450, 84), "activate", false));
    run(c->stopVideo());

    host.calls.clear();
    enterSelect(true);
    // Selecting the whole shot is treated as a full recording: no "frame" call, and the bar is at
    // the monitor's top, 15 below its edge and (1280 − 450) / 2 = 415 from its left.
    run(c->selected(QRectF(0, 0, 1280, 720)));
    EXPECT_EQ(host.methods(), QStringList({"hide", "capture", "cover", "exclude", "cover"}));
    EXPECT_EQ(argument("cover"), with(area(-1280 + 415, 215, 450, 84), "activate", false));
}

TEST_F(ControllerTest, AStoppedRecordingToastsItsVideo) {
    make(Encoder::recording);
    enterRecording();
    // A stop during the countdown saves nothing and shows no toast, so the test waits until the
    // encoder is really recording.
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    run(c->stopVideo());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Video saved");
    ASSERT_TRUE(toasts[0].path);
    EXPECT_TRUE(QFileInfo(*toasts[0].path).isFile());
    // Skips the four calls that set the recording up. What remains shows that the window was
    // brought back before the toast appeared.
    EXPECT_EQ(toasts[0].callsBefore.mid(4),
              QStringList({"castStart", "frame-off", "exclude", "uncover"}));
}

// The desktop stops sharing the screen, the recording running or paused: what was recorded is
// saved, the record bar goes, and the toast says why, in the interface's language. Outside a
// recording the news changes nothing.
TEST_F(ControllerTest, TheDesktopEndingTheCastSavesTheRecordingAndSaysWhy) {
    // The running and the paused recording are each tried in another language. The message has two
    // lines: the reason first, then the usual result.
    struct Case {
        const char* lang;
        bool paused;
        QString message;
    };
    const Case cases[] = {
        {"en", false,
         "The desktop stopped sharing the screen, so the recording stopped.\nVideo saved"},
        {"fr", true,
         "Le bureau a cessé de partager l'écran : l'enregistrement s'est arrêté.\nVidéo "
         "enregistrée"},
    };
    make(Encoder::recording);
    for (const Case& t : cases) {
        Settings::instance().update({.lang = t.lang});
        toasts.clear();
        enterRecording();
        ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
        if (t.paused) run(c->recorder().togglePause());
        // Cleared after the pause, so the list at the toast holds nothing but the tidying up.
        host.calls.clear();
        host.castEnded();
        ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 10s)) << t.lang;
        EXPECT_EQ(c->stage(), Stage::home);
        EXPECT_EQ(c->recorder().state(), RecState::idle);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].message, t.message);
        ASSERT_TRUE(toasts[0].path);
        EXPECT_TRUE(QFileInfo(*toasts[0].path).isFile());
        EXPECT_EQ(toasts[0].callsBefore, QStringList({"frame-off", "exclude", "uncover"}))
            << t.lang;
    }
    // The same news at home, after the last recording: no host call, and the toast count stays at
    // one.
    host.calls.clear();
    host.castEnded();
    QTest::qWait(50);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(toasts.size(), 1u);
}

// Where the hotkeys need the program's window, the user is told once how to bind the command
// line, and the settings remember it.
TEST_F(ControllerTest, HotkeysThatNeedTheFocusAreExplainedOnce) {
    make();
    for (const char* lang : {"fr", "en"}) {
        // Takes the memory of the hint back, so that each language starts as if the user had not
        // been told.
        Settings::instance().update({.lang = lang, .keysHintShown = false});
        toasts.clear();
        host.hotkeysFocusOnly();
        ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 5s)) << lang;
        EXPECT_TRUE(Settings::instance().keysHintShown());
        // Typed as shown: the joiner that keeps a command on one line is no character of it.
        const QString message = QString(toasts[0].message).remove(QChar(0x2060));
        EXPECT_TRUE(message.contains("velto_capture --screenshot") &&
                    message.contains("velto_capture --record"))
            << message.toStdString();
        // Looks for one phrase of the language set above, so a message left in the other language
        // fails.
        EXPECT_TRUE(message.contains(QLatin1String(lang) == "fr"
                                         ? QStringLiteral("réglages du clavier")
                                         : QStringLiteral("keyboard settings")));
        EXPECT_FALSE(toasts[0].path);
        // The second report finds the hint marked as shown and must stay silent.
        host.hotkeysFocusOnly();
        QTest::qWait(50);
        EXPECT_EQ(toasts.size(), 1u) << "said once";
    }
}

// Ending the program: the recording is saved as a stop saves it, but the window is not brought
// back, nothing is toasted, and no hotkey or flow starts anything afterwards.
TEST_F(ControllerTest, EndingTheProgramSavesTheRecordingAndStartsNothingMore) {
    // Compares the ending with a normal stop: the file must be saved as well, but of the calls
    // only "frame-off" remains, with no "uncover" and no toast.
    make(Encoder::recording);
    enterRecording();
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    host.calls.clear();
    run(c->endForExit());
    EXPECT_EQ(c->recorder().state(), RecState::idle);
    // Searches the folders below as well, so the test does not depend on how the library arranges
    // its videos.
    QDirIterator videos(folders.filePath("Videos"), {"*.mp4"}, QDir::Files,
                        QDirIterator::Subdirectories);
    EXPECT_TRUE(videos.hasNext()) << "the recording was not saved";
    EXPECT_EQ(host.methods(), QStringList({"frame-off"}));
    EXPECT_TRUE(toasts.empty());

    // The controller stays ended: hotkeys and direct calls return without reaching the host, so
    // the list of calls does not grow.
    for (int id : {screenshotHotkey, printScreenHotkey, recordingHotkey}) host.press(id);
    run(c->newImage());
    run(c->newVideo());
    QTest::qWait(50);
    EXPECT_EQ(host.methods(), QStringList({"frame-off"}));
}

TEST_F(ControllerTest, EndingTheProgramDuringTheCountdownCancelsIt) {
    // The recorder is still counting down, so there is nothing to save. Its working folder must be
    // gone too, or the next start would find leftovers to recover.
    make();
    enterRecording();
    ASSERT_EQ(c->recorder().state(), RecState::countdown);
    run(c->endForExit());
    EXPECT_EQ(c->recorder().state(), RecState::idle);
    EXPECT_FALSE(QFileInfo::exists(folders.filePath("rec")));
}

// Fault mended: a host that fails to remove the ring or the exclusion does not leave the window
// shrunk to the bar.
TEST_F(ControllerTest, AStopBringsTheWindowBackEvenWhenTheHostFailsToTidyUp) {
    make(Encoder::recording);
    enterRecording();
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    // Set once the recording runs, because the same two methods are also called while it is set up
    // and would fail there.
    host.fail("frame");
    host.fail("exclude");
    run(c->stopVideo());
    EXPECT_EQ(c->stage(), Stage::home);
    // The errors must not cut the tidying up short: "uncover" still has to come, and the video is
    // reported as saved.
    EXPECT_EQ(host.methods().last(), "uncover");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Video saved");
}

// Fault mended: the pieces of a recording that could not be saved are kept aside, and the
// toast offers to show them.
TEST_F(ControllerTest, AFailedAssemblyToastsTheFolderHoldingThePieces) {
    // The stub writes the segment but fails when the pieces are joined, so there is a recording
    // without a video.
    make(Encoder::unassembled);
    Settings::instance().update({.lang = "fr"});
    enterRecording();
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    run(c->stopVideo());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "La vidéo n'a pas pu être enregistrée.");
    // The path is a folder this time, and the recorded piece must still be in it.
    ASSERT_TRUE(toasts[0].path);
    EXPECT_TRUE(QFileInfo::exists(*toasts[0].path + "/seg0.mp4"));
    EXPECT_EQ(c->stage(), Stage::home);
}

TEST_F(ControllerTest, ARecorderFailureBecomesOneToastOnceTheWindowIsBack) {
    // Begins in the editor to show that a failed recording returns there. The encoder is missed
    // only after the countdown, when the record bar is already up.
    make(Encoder::missing);
    enterEditor();
    enterRecording();
    ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 5s));
    // Leaves time for a second toast about the same failure.
    QTest::qWait(50);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "ffmpeg was not found.");
    EXPECT_FALSE(toasts[0].path);
    EXPECT_EQ(toasts[0].callsBefore.mid(4),
              QStringList({"castStart", "frame-off", "exclude", "uncover"}));
    EXPECT_EQ(c->stage(), Stage::editor);
    EXPECT_FALSE(c->recorder().error()) << "taken by the controller";
    // The recorder has already ended, so a late stop must neither do nor report anything.
    run(c->stopVideo());
    EXPECT_EQ(toasts.size(), 1u) << "nothing left to stop";
}

// Fault mended: an encoder that stalls (as on a sound server that has just started) no longer
// leaves the record bar up over a start that never ends: the window comes back with a message,
// and the next press records.
TEST_F(ControllerTest, AStalledEncoderBringsTheWindowBackWithAMessageAndTheNextPressRecords) {
    make(Encoder::stalling);
    // Opening the file for writing creates it, and the temporary object closes it at once. Its
    // existence is the signal the stub looks for.
    QFile(folders.filePath("stall")).open(QIODevice::WriteOnly);
    enterRecording();
    ASSERT_TRUE(spinUntil([&] { return !toasts.empty(); }, 5s));
    // The time allowed is 300 ms here, and the message gives it as 1 s, so the text is not a copy
    // of the option.
    EXPECT_EQ(toasts[0].message,
              "Recording could not start.\nffmpeg recorded nothing within 1 s. Try again in a "
              "moment.");
    EXPECT_EQ(c->stage(), Stage::home);
    EXPECT_EQ(toasts[0].callsBefore.last(), "uncover");
    // The stub checks for the file at each start, so the same controller can now record. The toast
    // count stays at one, which shows that the second attempt raised no error.
    ASSERT_TRUE(QFile::remove(folders.filePath("stall")));
    enterRecording();
    EXPECT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    EXPECT_EQ(toasts.size(), 1u);
}

// Sets the flag only when the ending has completed without an error. Both references must stay
// valid until then, so callers wait for the flag before they leave.
QCoro::Task<> endThenMark(CaptureController& c, bool& ended) {
    co_await c.endForExit();
    ended = true;
}

// Fault mended: a stop landing while the host sets the recording up (a second press within a
// few milliseconds) cancels the start: no recorder, no ring, the window back, no error toast.
// The ending, in the same spot, starts nothing and does not wait for a recorder it never stopped.
TEST_F(ControllerTest, AStopOrTheEndingDuringTheSetUpCancelsTheStart) {
    for (const char* step : {"exclude", "frame", "cover"}) {
        for (const bool ending : {false, true}) {
            SCOPED_TRACE(std::string(step) + (ending ? " ending" : " stop"));
            c.reset();
            toasts.clear();
            make();
            Settings::instance().update({.videoFull = false});
            host.answer("capture", test::shotReply(0, 0, 300, 200));
            enterSelect(true);
            bool ended = false, fired = false;
            const auto hook = QObject::connect(&host, &test::ControllerHost::called, c.get(),
                                               [&](const QString& method) {
                                                   // Acts on the first matching call only. The tidying
                                                   // up calls some of these methods again and would
                                                   // otherwise set off a second stop.
                                                   if (method != step || fired) return;
                                                   fired = true;
                                                   if (!ending) {
                                                       host.press(recordingHotkey);
                                                       return;
                                                   }
                                                   runDetached(endThenMark(*c, ended), "ending");
                                               });
            // Cleared after the selection has opened, whose own "cover" would otherwise be in the
            // list.
            host.calls.clear();
            // Started without waiting, so that the stop can arrive while this flow is still
            // suspended.
            runDetached(c->selected(QRectF(10, 10, 100, 80)), "selecting");
            // The ending is awaited through its flag and the stop through the stage; in both cases
            // the interrupted flow must have finished too.
            ASSERT_TRUE(spinUntil(
                [&] { return (ending ? ended : c->stage() == Stage::home) && !c->busy(); }, 5s))
                << int(c->stage()) << " " << host.methods().join(",").toStdString();
            // The handler refers to variables of this pass of the loop, so it is removed before
            // they go.
            QObject::disconnect(hook);
            QTest::qWait(50);
            EXPECT_EQ(c->recorder().state(), RecState::idle);
            // Whether the recorder got as far as asking where its pictures come from depends on
            // the step; the window is tidied up either way.
            QStringList methods = host.methods();
            methods.removeAll("castStart");
            // Whichever call was interrupted, the last "cover" must be followed by the whole
            // tidying up, with "uncover" at its end.
            EXPECT_EQ(methods.mid(methods.lastIndexOf("cover")),
                      QStringList({"cover", "frame-off", "exclude", "uncover"}));
            EXPECT_EQ(c->stage(), Stage::home);
            EXPECT_TRUE(toasts.empty());
            EXPECT_FALSE(QFileInfo::exists(folders.filePath("rec/seg0.mp4")));
        }
    }
}

// Fault mended: the ending stops a recorder that runs whatever the stage, rather than waiting
// for it forever.
TEST_F(ControllerTest, TheEndingStopsARecorderRunningOutsideTheRecordingStage) {
    make();
    // Starts the recorder directly, past the controller, so the stage stays at home while a
    // countdown runs. An ending that looked at the stage alone would find nothing to stop. The
    // coroutine runs at once up to its first wait, which is why the state can be checked on the
    // next line.
    runDetached(c->recorder().start(test::monitorAt(0, 0, 640, 480), 0, 0, 640, 480), "recorder");
    ASSERT_EQ(c->recorder().state(), RecState::countdown);
    bool ended = false;
    runDetached(endThenMark(*c, ended), "ending");
    ASSERT_TRUE(spinUntil([&] { return ended; }, 5s));
    EXPECT_EQ(c->recorder().state(), RecState::idle);
}

// Fault mended: a picture decoded while a flow started is dropped instead of forcing the editor
// over the hidden window, a selection or the record bar.
TEST_F(ControllerTest, APictureDecodedAfterAFlowStartedIsDropped) {
    make();
    Settings::instance().update({.videoFull = true});
    const QString picture = writePicture("late.png", {1200, 900});
    // Keeps the recording flow in its settling wait, with the stage still at home, until the
    // decoding has ended.
    sleeps.held = true;
    bool decoded = false;
    auto open = [&]() -> QCoro::Task<> {
        co_await c->openImage(picture);
        decoded = true;
    };
    // The picture is asked for first and the flow begins before its result is back, which is the
    // order this test is about.
    runDetached(open(), "opening");
    runDetached(c->newVideo(), "recording");
    ASSERT_TRUE(spinUntil([&] { return decoded; }, 5s));
    // The decoded picture must change neither the stage nor the document, though the stage alone
    // would still allow it.
    EXPECT_EQ(c->stage(), Stage::home);
    EXPECT_FALSE(c->doc());
    sleeps.held = false;
    sleeps.release();
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::recording && !c->busy(); }, 5s));
    EXPECT_FALSE(c->doc());

    run(c->stopVideo());
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::home && !c->stopping(); }, 5s));
    host.answer("capture", test::shotReply(0, 0, 300, 200));
    enterSelect(false);
    // Here the selection is already open when the picture is asked for, and it must stay open.
    run(c->openImage(picture));
    EXPECT_EQ(c->stage(), Stage::select) << "no picture over the overlay";
    EXPECT_FALSE(c->doc());
}

// Fault mended: a recording asked for while the start-up recovery still puts the leftovers
// together is refused with a message, from home as from a selection chosen meanwhile, instead
// of a record bar over a recorder that never starts.
TEST_F(ControllerTest, ARecordingDuringTheRecoveryIsRefusedWithAMessage) {
    // The stub sleeps for 1 s before it writes, so the recovery is still under way when the
    // recording is asked for.
    stub = std::make_unique<test::FfmpegStub>("sleep 1\nhead -c 5000 /dev/zero > \"$out\"");
    RecorderOptions r{stub->path(), std::make_shared<LinuxFfmpegProfile>(":0"),
                      folders.filePath("rec"), 300ms, 10ms};
    // Built here and not with make(), which has no such script. The fixture's overlay handler is
    // therefore not connected, and the test reports the painting itself.
    c = std::make_unique<CaptureController>(
        ControllerOptions{.recorder = r, .sleep = sleeps.sleeper(), .overlayWait = 10s});
    QObject::connect(c.get(), &CaptureController::toasts, c.get(),
                     [this](const QString& m, const std::optional<QString>& p) {
                         toasts.push_back({m, p, host.methods()});
                     });
    paintOverlay = false;
    QDir().mkpath(folders.filePath("rec"));
    // A leftover as an interrupted recording would have left it; its presence gives the recovery
    // something to put together.
    QFile segment(folders.filePath("rec/seg0.mp4"));
    ASSERT_TRUE(segment.open(QIODevice::WriteOnly));
    segment.write(QByteArray(5000, '\0'));
    segment.close();

    bool recovered = false;
    auto recover = [&]() -> QCoro::Task<> {
        co_await c->recoverRecording();
        recovered = true;
    };
    runDetached(recover(), "recovering");
    // The recovery has already claimed the recorder, although the flow is only at its first wait.
    ASSERT_EQ(c->recorder().state(), RecState::finishing);
    Settings::instance().update({.videoFull = true});
    run(c->newVideo());
    EXPECT_EQ(c->stage(), Stage::home);
    // The refusal comes before "hide", so the window does not flicker for nothing.
    EXPECT_TRUE(host.calls.empty()) << "the window stays";
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message,
              "An earlier recording is still being put together. Try again in a moment.");
    // The coroutine writes to a variable of this test, so it has to finish before the flag is used
    // again.
    ASSERT_TRUE(spinUntil([&] { return recovered; }, 10s));

    // The selection is open when the recovery begins.
    Settings::instance().update({.videoFull = false});
    toasts.clear();
    QFile again(folders.filePath("rec/seg0.mp4"));
    QDir().mkpath(folders.filePath("rec"));
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(QByteArray(5000, '\0'));
    again.close();
    host.answer("capture", test::shotReply(0, 0, 300, 200));
    runDetached(c->newVideo(), "recording");
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::select; }, 5s));
    c->overlayPainted();
    ASSERT_TRUE(spinUntil([&] { return !c->busy(); }, 5s));
    // The selection is open by now, so the check at the start of the flow was passed; confirming
    // the area has to check again.
    recovered = false;
    runDetached(recover(), "recovering");
    host.calls.clear();
    run(c->selected(QRectF(10, 10, 100, 80)));
    // Nothing of a recording may be set up: the overlay goes and the window comes back, no more.
    EXPECT_EQ(host.methods(), QStringList({"uncover"}));
    EXPECT_EQ(c->stage(), Stage::home);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message,
              "An earlier recording is still being put together. Try again in a moment.");
    ASSERT_TRUE(spinUntil([&] { return recovered; }, 10s));
}

// Fault mended: the toast of a failed resume says that the earlier part was saved, and offers
// to show it.
TEST_F(ControllerTest, AFailedResumeToastsTheSavedPartWithItsVideo) {
    for (const auto& [lang, saved] :
         {std::pair{"en", "The part recorded before was saved."},
          std::pair{"fr", "La partie déjà enregistrée a été sauvegardée."}}) {
        SCOPED_TRACE(lang);
        // The former controller goes before the list is emptied, so it cannot add a toast to the
        // new pass.
        c.reset();
        toasts.clear();
        make(Encoder::noResume);
        Settings::instance().update({.lang = QString::fromLatin1(lang)});
        enterRecording();
        ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
        // The first call pauses and closes seg0.mp4; the second resumes with seg1.mp4, for which
        // the stub exits.
        run(c->recorder().togglePause());
        run(c->recorder().togglePause());
        ASSERT_TRUE(spinUntil([&] { return !toasts.empty() && !c->stopping(); }, 5s));
        // Only the end is compared, since the error itself comes first in the message. The path
        // must name a finished video, not a folder of pieces.
        EXPECT_TRUE(toasts[0].message.endsWith(QString::fromUtf8(saved)))
            << toasts[0].message.toStdString();
        ASSERT_TRUE(toasts[0].path);
        EXPECT_TRUE(toasts[0].path->endsWith(".mp4"));
        EXPECT_TRUE(QFileInfo(*toasts[0].path).isFile());
        EXPECT_EQ(c->stage(), Stage::home);
    }
}

// Fault mended: a background flow that fails leaves the console quiet; its failure goes to the
// diagnostics log in the data folder.
TEST(DetachedFlow, AFailureGoesToTheDiagnosticsLogNotTheConsole) {
    // The message handler is a plain function pointer, so the lambda can capture nothing and needs
    // a static to write to. It is cleared because a static keeps its value when the test is
    // repeated.
    static QStringList printed;
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { printed += m; });
    auto failing = []() -> QCoro::Task<> {
        // Puts the failure after the first wait, when runDetached has returned and no caller is
        // left to catch it.
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("the host went away");
    };
    runDetached(failing(), "checking the log");
    const QString log = QDir(dataDir()).filePath("diagnostics.log");
    // Opens the file anew on each try, as it may not exist yet. The line must hold the name given
    // to runDetached as well as the exception's text.
    const auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) &&
               f.readAll().contains("checking the log failed: the host went away");
    };
    EXPECT_TRUE(spinUntil(logged, 5s));
    // Restored before the comparison, so that later messages go their usual way again.
    qInstallMessageHandler(before);
    EXPECT_EQ(printed, QStringList());
}

// ---- Failures ----------------------------------------------------------------------------------

struct FailureCase {
    // One host call that fails and the exact calls expected around it. The name is kept apart from
    // the method because "cover" fails in two flows: for the overlay and for the record bar.
    const char* name;
    const char* failing;
    std::function<void(ControllerTest&)> setUp;
    bool video;
    QStringList calls;
};

// Fault mended: a flow that fails after hiding the window brings it back before its error goes
// on; still no toast.
TEST_F(ControllerTest, AFailedFlowBringsTheWindowBackAndPassesTheErrorOn) {
    const auto mode = [](ShotMode m) {
        // The inner lambda copies the mode, as it runs after the outer one has returned.
        return [m](ControllerTest&) { Settings::instance().update({.mode = m}); };
    };
    const auto full = [](ControllerTest&) { Settings::instance().update({.videoFull = true}); };
    // The calls undo only what was set up. A failure up to the overlay needs just "uncover"; when
    // the bar cannot be placed, the frame and the exclusion are taken back first. Even a failed
    // "hide" is followed by "uncover", since the window may be gone already.
    const FailureCase cases[] = {
        {"capture", "capture", mode(ShotMode::full), false, {"hide", "capture", "uncover"}},
        {"hide", "hide", mode(ShotMode::full), false, {"hide", "uncover"}},
        {"cover", "cover", mode(ShotMode::rect), false, {"hide", "capture", "cover", "uncover"}},
        {"monitor", "cursorMonitor", full, true, {"hide", "cursorMonitor", "uncover"}},
        {"bar",
         "cover",
         full,
         true,
         {"hide", "cursorMonitor", "exclude", "cover", "frame-off", "exclude", "uncover"}},
    };
    make();
    enterEditor();
    const auto doc = c->doc();
    for (const FailureCase& t : cases) {
        SCOPED_TRACE(t.name);
        t.setUp(*this);
        // Remembers the scripted reply so that the next row meets a working host again. A method
        // without a script is given a plain success.
        const channel::Reply kept = host.replies.count(t.failing) ? host.replies.at(t.failing)
                                                                  : channel::Reply::success({});
        host.fail(t.failing);
        host.calls.clear();
        // The error must reach the caller, who sees it through run().
        EXPECT_THROW(run(t.video ? c->newVideo() : c->newImage()), NativeError);
        host.replies.insert_or_assign(t.failing, kept);
        EXPECT_EQ(host.methods(), t.calls);
        // Each row leaves the controller as it was, in the editor with the same document, which is
        // what lets the rows share one controller.
        EXPECT_EQ(c->stage(), Stage::editor);
        EXPECT_EQ(c->doc(), doc);
        EXPECT_FALSE(c->busy());
        EXPECT_FALSE(c->shot());
        EXPECT_TRUE(toasts.empty());
    }
}

}  // namespace
}  // namespace velto
