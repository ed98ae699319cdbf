// The whole program started again and again on a machine as busy as during a compile (the
// processors and the disk loaded by the test itself), each time with a sound server that has just
// started: one Ctrl+Shift+E press a moment after the window appears ends in a recording, or in
// the window coming back with its message; never in nothing at all.
#include "app_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velto::e2e {
namespace {

constexpr int starts = 8;
constexpr QSize recordBar{300, 56};

// A compile's load: busy processors, and files written, read and removed.
class CompileLikeLoad {
public:
    explicit CompileLikeLoad(const QString& folder) {
        stress_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stress_.setStandardOutputFile(QProcess::nullDevice());
        stress_.start("stress-ng", {"--quiet", "--cpu", "1", "--hdd", "1", "--hdd-bytes", "64M",
                                    "--temp-path", folder, "--timeout", "300"});
        const QString source = QDir(folder).filePath("load.cpp");
        QFile file(source);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                "#include <regex>\n#include <map>\n"
                "int main() { std::map<int, std::regex> m; m[1] = std::regex(\"a+\"); }\n");
        file.close();
        compile_.start("timeout",
                       {"300", "sh", "-c",
                        QString("while :; do c++ -O1 -c '%1' -o '%1.o'; done").arg(source)});
    }
    ~CompileLikeLoad() {
        for (QProcess* p : {&stress_, &compile_}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished();
        }
    }
    bool running() {
        return stress_.waitForStarted() && compile_.waitForStarted() &&
               stress_.state() == QProcess::Running;
    }

private:
    QProcess stress_, compile_;
};

enum class Outcome { silent, recording, windowBack };

class BusyStarts : public AppSession {
protected:
    // A PulseAudio server of the program's own runtime folder, with a silent default output.
    std::unique_ptr<QProcess> startPulse() {
        auto pulse = std::make_unique<QProcess>();
        pulse->setProcessEnvironment(env);
        pulse->setStandardOutputFile(QProcess::nullDevice());
        pulse->setStandardErrorFile(QProcess::nullDevice());
        pulse->start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n",
                                    "--load=module-native-protocol-unix auth-anonymous=1",
                                    "--load=module-null-sink sink_name=vsink"});
        const bool up = waitUntil([&] { return pactl({"info"}); }, 20000);
        if (!up || !pactl({"set-default-sink", "vsink"})) return nullptr;
        return pulse;
    }
    bool pactl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("pactl", args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // The encoder writes the first segment only once the countdown is over and it runs.
    static bool segmentWritten(const QString& dataFolder) {
        const QDir folder(QDir(dataFolder).filePath("VELTO CAPTURE"));
        for (const QString& rec : folder.entryList({"rec*"}, QDir::Dirs)) {
            const QFileInfo segment(QDir(folder.filePath(rec)).filePath("seg0.mp4"));
            if (segment.isFile() && segment.size() > 0) return true;
        }
        return false;
    }

    // Watches the window after the press: shrunk to the record bar with the first segment
    // written, or shrunk and then back at its full size (a failed start and its message). An
    // encoder may take up to its start limit (30 s) before it is given up.
    Outcome outcomeOfPress(const QString& dataFolder) {
        bool barSeen = false;
        Outcome outcome = Outcome::silent;
        waitUntil(
            [&] {
                const QStringList windows = visibleWindows(appTitle);
                const QSize size =
                    windows.size() == 1 ? geometryOf(windows.first()).size() : QSize();
                if (size == recordBar) barSeen = true;
                if (barSeen && size == recordBar && segmentWritten(dataFolder))
                    outcome = Outcome::recording;
                else if (barSeen && size.width() > recordBar.width())
                    outcome = Outcome::windowBack;
                return outcome != Outcome::silent;
            },
            45000);
        return outcome;
    }
};

TEST_F(BusyStarts, EveryPressAfterAFreshStartRecordsOrSaysWhyNot) {
    env.remove("PULSE_SERVER");
    QTemporaryDir loadFolder;
    CompileLikeLoad load(loadFolder.path());
    ASSERT_TRUE(load.running()) << "stress-ng could not start";
    QStringList silent;
    int recorded = 0;
    qint64 slowest = 0;  // ms from a press to its outcome
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < starts; ++i) {
        QTemporaryDir runtimeFolder, dataFolder, homeFolder;
        env.insert("XDG_RUNTIME_DIR", runtimeFolder.path());
        env.insert("APPDATA", dataFolder.path());
        env.insert("HOME", homeFolder.path());
        QDir().mkpath(QDir(dataFolder.path()).filePath("VELTO CAPTURE"));
        QFile settings(QDir(dataFolder.path()).filePath("VELTO CAPTURE/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"videoFull": true, "sysAudio": true, "mic": false})");
        settings.close();

        const std::unique_ptr<QProcess> pulse = startPulse();
        ASSERT_TRUE(pulse) << "PulseAudio did not start";
        QProcess* app = start();
        ASSERT_EQ(waitForWindows(1, 30000).size(), 1) << "start " << i << ": no window";
        // Between 1 and 2 s after the window appeared, a different moment each start.
        pause(1000 + (i * 379) % 1000);
        runTool("xdotool", {"key", "ctrl+shift+e"});
        QElapsedTimer pressed;
        pressed.start();
        const Outcome outcome = outcomeOfPress(dataFolder.path());
        slowest = std::max(slowest, pressed.elapsed());
        if (outcome == Outcome::silent) silent += QString::number(i);
        if (outcome == Outcome::recording) ++recorded;

        app->kill();
        app->waitForFinished();
        pulse->terminate();
        if (!pulse->waitForFinished(5000)) pulse->kill();
        pulse->waitForFinished();
    }
    std::printf(
        "%d starts under load in %lld s: %d recording, %lld silent; slowest press %lld ms\n",
        starts, timer.elapsed() / 1000, recorded, silent.size(), slowest);
    EXPECT_TRUE(silent.isEmpty()) << "presses that came to nothing, at starts "
                                  << silent.join(", ").toStdString();
}

}  // namespace
}  // namespace velto::e2e
