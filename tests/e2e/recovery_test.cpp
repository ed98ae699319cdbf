// A recording cut off by a kill of the whole program: the encoder does not go on grabbing the
// screen for nobody, its segment stays readable, and the next start puts the recording together.
#include "screen_tools.h"

#include <QDir>
#include <QFile>

namespace velto::e2e {
namespace {

class Recovery : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        const QString appData = QDir(data.path()).filePath("VELTO CAPTURE");
        QDir().mkpath(appData);
        QFile settings(QDir(appData).filePath("settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"lang":"en","videoFull":true})");
        work = QDir(appData).filePath("rec");
    }
    bool startAndWait() {
        start();
        const QStringList windows = waitForWindows(1);
        return windows.size() == 1 && waitForActive(windows.first());
    }
    // The encoders of this session: their command lines name its data folder.
    QString encoders() const { return runTool("pgrep", {"-f", "ffmpeg.*" + data.path()}); }

    QString work;
};

TEST_F(Recovery, AKilledRecordingIsRecoveredAtTheNextStart) {
    ASSERT_TRUE(startAndWait());
    runTool("xdotool", {"key", "ctrl+shift+e"});
    const QString segment = QDir(work).filePath("seg0.mp4");
    ASSERT_TRUE(waitUntil([&] { return durationOf(segment) >= 1.0; }, 20000))
        << "the recording did not start";
    ASSERT_FALSE(encoders().isEmpty());
    QProcess* first = processes.front();
    first->kill();
    first->waitForFinished();

    EXPECT_TRUE(waitUntil([&] { return encoders().isEmpty(); }, 5000))
        << "the encoder outlived the program";
    EXPECT_GE(durationOf(segment), 1.0) << "the cut-off segment is readable";
    EXPECT_TRUE(filesUnder(home.path(), "*.mp4").isEmpty());

    ASSERT_TRUE(startAndWait());
    QStringList videos;
    ASSERT_TRUE(
        waitUntil([&] { return !(videos = filesUnder(home.path(), "*.mp4")).isEmpty(); }, 30000))
        << "no video was recovered";
    EXPECT_GT(durationOf(videos.first()), 0.5);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(work); }))
        << "the working folder is gone once its recording was saved";
}

}  // namespace
}  // namespace velto::e2e
