// The command line of the whole program under a real X server: a request goes to the running
// copy, or the start becomes the copy and carries it out; a bad option never reaches the copy.
#include "screen_tools.h"

#include <QFile>
#include <QFileInfo>

namespace velto::e2e {
namespace {

// Pure magenta survives the editor's scaling of a whole-monitor picture, so counting it tells
// whether the window shows that picture.
bool isMagenta(QRgb p) {
    return qRed(p) > 220 && qGreen(p) < 40 && qBlue(p) > 220;
}

int magentaPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += isMagenta(image.pixel(x, y));
    return n;
}

QImage magenta(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    return image;
}

struct Finished {
    int code = -1;
    QString err;
};

class CommandLine : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        ASSERT_TRUE(pattern.showMapped({20, 20}));
        pictures = QDir(home.path()).filePath("Pictures");
        settingsFile = QDir(data.path()).filePath("VELTO CAPTURE/settings.json");
    }

    // The first copy, its window up and active; returns the window.
    QString startCopy(const QStringList& arguments = {}) {
        copy = start(arguments);
        const QStringList windows = waitForWindows(1);
        if (windows.size() != 1) return {};
        waitForActive(windows.first());
        return windows.first();
    }

    // A later start, run to its end from `folder`.
    Finished runLater(const QStringList& arguments, const QString& folder = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.isEmpty() ? home.path() : folder);
        p.start(VELTO_CAPTURE_EXE, arguments);
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    QByteArray settingsBytes() const {
        QFile f(settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("absent");
    }

    // The whole monitor, pattern included, went to a PNG, and the window shows it in the editor.
    void expectFullScreenshotInTheEditor() {
        QStringList files;
        ASSERT_TRUE(waitUntil([&] { return !(files = pngFilesUnder(pictures)).isEmpty(); }, 15000))
            << "no PNG under " << pictures.toStdString();
        QImage saved;
        ASSERT_TRUE(waitUntil([&] { return saved.load(files.first()); }));
        EXPECT_EQ(saved.size(), QSize(1920, 1080)) << "the whole monitor";
        EXPECT_TRUE(isMagenta(saved.pixel(320, 220))) << "the pattern is in the picture";
        EXPECT_TRUE(waitUntil([] {
            return magentaPixels(windowImage(visibleWindows(appTitle).value(0))) > 20000;
        })) << "the window does not show the picture";
    }

    PatternWindow pattern{magenta({600, 400})};
    QProcess* copy = nullptr;
    QString pictures, settingsFile;
};

TEST_F(CommandLine, AScreenshotRequestGoesToTheRunningCopy) {
    const QString window = startCopy();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear";
    ASSERT_TRUE(waitUntil([&] { return magentaPixels(windowImage(window)) == 0; }))
        << "the home page is not on top of the pattern";
    const QByteArray settings = settingsBytes();

    const Finished later = runLater({"--screenshot=full"});
    EXPECT_EQ(later.code, 0) << later.err.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectFullScreenshotInTheEditor());
    EXPECT_EQ(visibleWindows(appTitle).size(), 1) << "no second window";
    EXPECT_EQ(copy->state(), QProcess::Running);
    EXPECT_EQ(settingsBytes(), settings) << "the mode was for this screenshot only";
}

TEST_F(CommandLine, WithNoCopyRunningTheStartCarriesOutItsRequest) {
    copy = start({"--screenshot=full"});
    ASSERT_NO_FATAL_FAILURE(expectFullScreenshotInTheEditor());
    EXPECT_EQ(copy->state(), QProcess::Running) << "it stays as the running copy";
}

// The area the settings keep for the monitor under the pointer is taken again at once.
TEST_F(CommandLine, TheLastAreaIsTakenAgainWithoutSelecting) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
    QFile settings(settingsFile);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        R"({"lastAreas":[{"monitor":[0,0,1920,1080],"scale":1,"area":[100,100,300,200]}]})");
    settings.close();
    copy = start({"--screenshot=last"});
    QStringList files;
    ASSERT_TRUE(waitUntil([&] { return !(files = pngFilesUnder(pictures)).isEmpty(); }, 15000))
        << "no PNG under " << pictures.toStdString();
    QImage saved;
    ASSERT_TRUE(waitUntil([&] { return saved.load(files.first()); }));
    EXPECT_EQ(saved.size(), QSize(300, 200));
    EXPECT_EQ(magentaPixels(saved), 300 * 200) << "that part of the screen, inside the pattern";
}

// A picture named relative to the later start's own folder opens in the copy's editor; a bad
// option then exits 2 with the usage and leaves the copy as it was.
TEST_F(CommandLine, APictureOpensInTheEditorAndABadOptionLeavesTheCopyAlone) {
    pattern.hide();
    const QString window = startCopy();
    ASSERT_FALSE(window.isEmpty());
    const QImage picture = patternImage({240, 150});
    QDir(home.path()).mkpath("shots");
    ASSERT_TRUE(picture.save(QDir(home.path()).filePath("shots/picture.png")));

    const Finished opened = runLater({"picture.png"}, QDir(home.path()).filePath("shots"));
    EXPECT_EQ(opened.code, 0) << opened.err.toStdString();
    moveMouse({1900, 1060});
    std::optional<QPoint> at;
    ASSERT_TRUE(waitUntil([&] {
        return (at = findImage(windowImage("root"), picture)).has_value();
    })) << "the editor does not show the picture";
    const QImage before = windowImage(visibleWindows(appTitle).value(0));

    const Finished bogus = runLater({"--bogus"});
    EXPECT_EQ(bogus.code, 2);
    EXPECT_TRUE(bogus.err.contains("--bogus")) << bogus.err.toStdString();
    EXPECT_TRUE(bogus.err.contains("--screenshot[=MODE]")) << "the usage follows";
    pause(500);
    EXPECT_EQ(visibleWindows(appTitle).size(), 1);
    EXPECT_EQ(windowImage(visibleWindows(appTitle).value(0)), before) << "the copy was disturbed";
    EXPECT_EQ(copy->state(), QProcess::Running);
}

}  // namespace
}  // namespace velto::e2e
