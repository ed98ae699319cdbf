// The record bar on the offscreen platform, over a real recorder running a stand-in for ffmpeg.
#include "ui/record_bar/record_bar.h"

#include "app/services/recorder_test_support.h"
#include "flows/capture_controller.h"
#include "services/library.h"
#include "services/linux_ffmpeg_profile.h"
#include "settings/settings.h"
#include "support/wait_for.h"
#include "tests/app/flows/controller_host.h"
#include "ui/record_bar/bar_button.h"
#include "ui/record_bar/dot.h"
#include "ui/record_bar/even_digits_label.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Reports a frame, waits for "q", then writes its output: serves segments and assembly alike.
const char* const recordBody = R"(echo "frame=    1 fps=0.0 q=0.0 size=       0kB" >&2
read -r -n1 _
head -c 5000 /dev/zero > "$out")";

// Drives a RecordBar over a live CaptureController whose encoder is a shell stub, so the bar's
// rows, texts and buttons follow real recorder states. A test calls startRecording once, with a
// countdown step long enough to stay in the countdown or short enough to pass it, then clicks the
// bar's children and waits on the controller, because the clicks take effect asynchronously.
// Settings and Library are shared by the whole process, so the constructor sets the values these
// tests rely on.
class RecordBarTest : public ::testing::Test {
protected:
    RecordBarTest() {
        // With full-screen video there is no area to select, so newVideo goes straight to the
        // recording stage.
        Settings::instance().update(
            {.lang = "en", .videoFull = true, .mic = false, .sysAudio = false});
        Library::instance().setFolders({folders.filePath("Pictures"), folders.filePath("Videos")});
        host.answer("cursorMonitor", test::monitorReply(0, 0, 1920, 1080));
    }
    ~RecordBarTest() override {
        // A test that fails early can leave its recording running, so it is stopped and the
        // controller settles before the members are destroyed. A test that never called
        // startRecording fails here, as c is still null.
        if (c && c->stage() == Stage::recording) test::waitFor(c->stopVideo());
        EXPECT_TRUE(spinUntil([&] { return c && !c->busy() && !c->stopping(); }, 5s));
    }

    // Starts a recording whose countdown steps last step, with the bar shown over it.
    void startRecording(std::chrono::milliseconds step) {
        RecorderOptions r{stub.path(), std::make_shared<LinuxFfmpegProfile>(":0"),
                          folders.filePath("rec"), 300ms, step};
        c = std::make_unique<CaptureController>(
            ControllerOptions{.recorder = r, .sleep = sleeps.sleeper()});
        QObject::connect(c.get(), &CaptureController::toasts, c.get(),
                         [this](const QString& m, const auto&) { toasts << m; });
        // Built before newVideo, so the bar has to follow the recorder from idle on.
        bar = std::make_unique<RecordBar>(*c, nullptr);
        bar->resize(300, 56);
        bar->show();
        EXPECT_EQ(bar->row(), "finishing") << "an idle recorder shows the finishing row";
        // This returns while a long countdown is still running. A failed ASSERT below leaves only
        // this helper, not the calling test.
        test::waitFor(c->newVideo());
        ASSERT_EQ(c->stage(), Stage::recording);
    }
    template <typename W>
    W* child(const char* name) const {
        return bar->findChild<W*>(QLatin1String(name));
    }
    QString time() const { return child<recbar::EvenDigitsLabel>("time")->text(); }

    test::ControllerHost host;
    test::SleepLog sleeps;
    QTemporaryDir folders;
    test::FfmpegStub stub{recordBody};
    std::unique_ptr<CaptureController> c;
    // Holds a reference to the controller, so it is declared after c and destroyed before it.
    std::unique_ptr<RecordBar> bar;
    QStringList toasts;
};

TEST_F(RecordBarTest, TheCountdownRowCancelsWithoutStartingAnEncoder) {
    // At 5 s a step the count still reads 3 while the checks run.
    startRecording(5s);
    EXPECT_EQ(bar->row(), "countdown");
    EXPECT_EQ(child<QLabel>("count")->text(), "3");
    EXPECT_EQ(child<QLabel>("countdownText")->text(), "Recording starts…");
    EXPECT_EQ(child<recbar::BarButton>("cancel")->toolTip(), "Cancel");
    // The language changes in mid-countdown, so the row on show must be retranslated in place.
    Settings::instance().update({.lang = "fr"});
    EXPECT_EQ(child<QLabel>("countdownText")->text(), "L'enregistrement commence…");
    EXPECT_EQ(child<recbar::BarButton>("cancel")->toolTip(), "Annuler");

    QTest::mouseClick(child<recbar::BarButton>("cancel"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::home && !c->stopping(); }, 5s));
    // Gives an encoder started late, after the cancel, time to appear in the stub's runs.
    QTest::qWait(50);
    EXPECT_TRUE(stub.runs().isEmpty()) << "no encoder started";
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(RecordBarTest, PausedTimeStandsStillAndStopSavesTheVideo) {
    startRecording(10ms);
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::recording; }, 5s));
    EXPECT_EQ(bar->row(), "recording");
    EXPECT_EQ(child<QLabel>("state")->text(), "REC");
    EXPECT_FALSE(child<recbar::Dot>("")->paused());
    auto* pause = child<recbar::BarButton>("pause");
    EXPECT_EQ(pause->toolTip(), "Pause");
    EXPECT_EQ(child<recbar::BarButton>("stop")->toolTip(), "Stop (Ctrl+Shift+E)");
    // Waits for a reading other than zero, so that the pause below stops a clock known to run.
    ASSERT_TRUE(spinUntil([&] { return time() == "0:01"; }, 3s)) << time().toStdString();

    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return c->recorder().state() == RecState::paused; }, 5s));
    EXPECT_EQ(child<QLabel>("state")->text(), "PAUSE");
    EXPECT_EQ(pause->icon(), Glyph::play);
    EXPECT_EQ(pause->toolTip(), "Resume");
    auto* dot = child<recbar::Dot>("");
    EXPECT_TRUE(dot->paused());
    EXPECT_DOUBLE_EQ(dot->opacity(), 0.45);
    const QString still = time();
    // Longer than one second, so a clock still running would show it: paused at 1.0 s, it would
    // read 0:02 by now.
    QTest::qWait(1200);
    EXPECT_EQ(time(), still) << "paused time stands still";
    EXPECT_DOUBLE_EQ(dot->opacity(), 0.45) << "steady while paused";

    bool finishingShown = false;
    // The finishing state may be over before the wait below looks, so the row is read inside the
    // signal. Qt calls slots in the order of connection, so anything the bar connected when it was
    // built has already run.
    QObject::connect(&c->recorder(), &Recorder::changed, bar.get(), [&] {
        if (c->recorder().state() == RecState::finishing)
            finishingShown = bar->row() == "finishing";
    });
    // Stopped straight from the pause, without resuming first.
    QTest::mouseClick(child<recbar::BarButton>("stop"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return c->stage() == Stage::home && !c->stopping(); }, 5s));
    EXPECT_TRUE(finishingShown);
    // The list has collected since before newVideo, so this also rules out any other toast.
    EXPECT_EQ(toasts, QStringList({"Video saved"}));
}

}  // namespace
}  // namespace velto
