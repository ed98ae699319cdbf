/*
 * Runs the capture library against real files in temporary folders. The fixture points a library
 * at two folders below one temporary root, tests fill them with empty files whose modification
 * times are set by hand, and a refresh has to finish before the listing is read. Other tests cover
 * the choice of folders, the naming of new files, deletion, and what remains after a failed or
 * overtaken refresh. The settings and the data folder are shared by the whole program, so a test
 * that changes the settings puts them back.
 */
#include "services/library.h"

#include "settings/data_dir.h"
#include "settings/settings.h"
#include "support/wait_for.h"

#include "qt_printers.h"
#include "scripted_host.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto {
namespace {

// The data folder (thumbnails, settings) of the whole test program is a temporary folder.
class DataFolder : public ::testing::Environment {
public:
    // googletest calls this after main has started and before the first test, so a data folder
    // asked for during static initialisation would not yet see the temporary path.
    void SetUp() override { qputenv("APPDATA", dir.path().toUtf8()); }
    QTemporaryDir dir;
};
// Registration happens while statics are initialised, before the tests run. googletest takes
// ownership of the object and deletes it, so nothing here may delete it.
const auto* const dataFolder = ::testing::AddGlobalTestEnvironment(new DataFolder);

// Month, day, hour, minute and second are all single digits, so the expected names also prove the
// zero padding: 2025-03-07 and 09.05.02.
const QDateTime base(QDate(2025, 3, 7), QTime(9, 5, 2));

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        // A null string unsets the variable, while an empty but non-null one sets it to empty. The
        // old state is already saved, because the member initialisers run before this body.
        value.isNull() ? qunsetenv(name) : qputenv(name, value.toUtf8());
    }
    // Without had_, a variable that was unset before would come back as set but empty.
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Creates an empty file together with its parent folders. The assertions return from this helper
// only, so the calling test goes on after a failure. Files made with the default time all have the
// same age, which leaves their order in a listing open.
void touch(const QString& file, const QDateTime& modified = base) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The two folders are only named here, not created; they come into being when a test touches a
// file in them or the library makes them.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() { library.setFolders({images, videos}); }

    QString path(const QString& relative) const { return root.filePath(relative); }
    QStringList names() const {
        QStringList out;
        for (const Capture& c : library.items()) out << c.name();
        return out;
    }

    // Must stay above the two paths, whose initialisers call path() and so read root. Being
    // declared first, it is also destroyed last, after the library.
    QTemporaryDir root;
    const QString images = path("pictures/Captures VELTO");
    const QString videos = path("videos/Captures VELTO");
    Library library;
};

TEST_F(LibraryTest, MissingFoldersListNothing) {
    QSignalSpy changed(&library, &Library::changed);
    test::waitFor(library.refresh());
    EXPECT_TRUE(library.items().empty());
    // The signal comes once for a finished refresh even though the list was empty before and
    // after.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LibraryTest, KeepsTheFortyNewestOfBothFolders) {
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("c%1.").arg(i, 2, 10, QLatin1Char('0'));
        // Odd numbers become videos and even ones pictures, each a second newer than the last, so
        // the newest files alternate between the folders and a correct result has to merge both by
        // time.
        touch(i % 2 ? videos + "/" + name + "mp4" : images + "/" + name + "png", base.addSecs(i));
    }
    test::waitFor(library.refresh());
    QStringList expected;
    // 49 down to 10 makes 40 names; c00 to c09 are the ten oldest and drop out. These numbers all
    // have two digits, so no padding is needed here.
    for (int i = 49; i >= 10; --i)
        expected << QStringLiteral("c%1.%2").arg(i).arg(i % 2 ? "mp4" : "png");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(library.items().front().modified(), base.addSecs(49));
    EXPECT_TRUE(library.items()[0].isVideo());
    EXPECT_FALSE(library.items()[1].isVideo());
}

TEST_F(LibraryTest, ListsOnlyFilesWithTheFolderExtensions) {
    // Upper-case extensions count. A name that is only an extension does not, nor does a folder
    // called album.png or the file inside it.
    for (const char* name : {"Shot.PNG", "photo.JPEG", "b.jpg", "clip.mov", "notes.txt", ".png",
                             "in-images.mp4", "album.png/inner.png"})
        touch(images + "/" + name);
    for (const char* name : {"clip.MP4", "still.png"}) touch(videos + "/" + name);
    touch(path("elsewhere/real.bin"));
    // The link's own name decides the extension, not the .bin target, but the target must exist:
    // link.png is listed and broken.png is not.
    QFile::link(path("elsewhere/real.bin"), images + "/link.png");
    QFile::link(path("elsewhere/none.bin"), images + "/broken.png");

    test::waitFor(library.refresh());
    QStringList listed = names();
    // The files share one modification time, so the test sorts the names instead of relying on
    // their order. Capitals sort before small letters, which puts Shot.PNG first.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Shot.PNG", "b.jpg", "clip.MP4", "link.png", "photo.JPEG"}));
    // Asked about one written file, the library agrees with its listing.
    for (const QString name : {"Shot.PNG", "photo.JPEG", "b.jpg", "link.png", "clip.mov",
                               "notes.txt", ".png", "in-images.mp4", "album.png/inner.png"})
        EXPECT_EQ(library.listsPicture(images + "/" + name), listed.contains(name))
            << name.toStdString();
    EXPECT_FALSE(library.listsPicture(videos + "/still.png"));
    const auto clip = std::find_if(library.items().begin(), library.items().end(),
                                   [](const Capture& c) { return c.isVideo(); });
    ASSERT_NE(clip, library.items().end());
    // A video's thumbnail lives in the data folder under the video's base name, so clip.MP4 maps
    // to clip.jpg.
    EXPECT_EQ(clip->thumb(), QDir(dataDir()).filePath("thumbs/clip.jpg"));
}

// A non-empty folder from the host wins. An empty or absent one falls back to USERPROFILE, then
// HOME, then the data folder: with pictures missing, no USERPROFILE and HOME at /h, the result is
// /h/Pictures/Captures VELTO.
TEST(LibraryFoldersTest, FallBackToTheProfileFolders) {
    const QString data = dataDir();
    struct Case {
        std::map<QString, QString> known;
        // A null string here means that the variable is unset during the case.
        QString userProfile, home;
        QString images, videos;
    };
    const std::vector<Case> cases{
        {{{"pictures", "/x/Images"}, {"videos", ""}},
         "/p",
         "/h",
         "/x/Images/Captures VELTO",
         "/p/Videos/Captures VELTO"},
        {{{"videos", "/x/Vidéos"}},
         {},
         "/h",
         "/h/Pictures/Captures VELTO",
         "/x/Vidéos/Captures VELTO"},
        {{{"pictures", ""}, {"videos", ""}},
         {},
         {},
         data + "/Pictures/Captures VELTO",
         data + "/Videos/Captures VELTO"},
    };
    for (const Case& c : cases) {
        // Both variables hold for one pass of the loop, so profileFolder() must be called inside
        // it.
        const ScopedEnv profile("USERPROFILE", c.userProfile), home("HOME", c.home);
        const LibraryFolders folders = libraryFolders(c.known, profileFolder());
        EXPECT_EQ(folders.images, c.images);
        EXPECT_EQ(folders.videos, c.videos);
    }
}

TEST_F(LibraryTest, InitAsksTheHostThenLists) {
    test::ScriptedHost host;
    // The host has no reply for the folders yet, and init passes that on as an exception instead
    // of falling back silently.
    EXPECT_THROW(test::waitFor(library.init()), NativeError);
    // The host names the parent folders; the library appends the captures folder itself, which
    // gives the fixture's two paths again.
    host.replies["folders"] = channel::Reply::success(
        channel::Map{{"pictures", path("pictures")}, {"videos", path("videos")}});
    touch(images + "/a.png");
    test::waitFor(library.init());
    EXPECT_EQ(library.images(), images);
    EXPECT_EQ(library.videos(), videos);
    EXPECT_EQ(names(), QStringList{"a.png"});
}

TEST_F(LibraryTest, NamesInOneSecondGetNumbered) {
    // With the clock stopped, every name carries the same second and only the number can tell the
    // files apart.
    library.setClock([] { return base; });
    const QString name = library.newName("png");
    const QString stem = images + "/" + name.chopped(4);
    for (const QString& expected : {images + "/" + name, stem + " (2).png", stem + " (3).png"}) {
        const QString file = test::waitFor(library.newImageFile());
        EXPECT_EQ(file, expected);
        // The file has to exist before the next call, since a name counts as taken only once it is
        // on disk. Numbering starts at (2).
        touch(file);
    }
    // The video goes to another folder with another extension, so the three pictures do not make
    // it numbered. No file was put in that folder, so its existence afterwards shows that the
    // library creates it.
    EXPECT_EQ(test::waitFor(library.newVideoFile()), videos + "/" + library.newName("mp4"));
    EXPECT_TRUE(QFileInfo(videos).isDir());
}

TEST(LibraryNames, CarryTheWordOfTheLanguage) {
    const QString lang = Settings::instance().lang();
    Settings::instance().update({.lang = QStringLiteral("fr")});
    EXPECT_EQ(Library::newName("png", base), "Capture 2025-03-07 à 09.05.02.png");
    Settings::instance().update({.lang = QStringLiteral("en")});
    // Five hours after 09.05.02 gives 14.05.02, a 24-hour time.
    EXPECT_EQ(Library::newName("mp4", base.addSecs(3600 * 5)),
              "Capture 2025-03-07 at 14.05.02.mp4");
    Settings::instance().update({.lang = lang});
    Settings::instance().flush();
}

TEST_F(LibraryTest, UniqueNumbersFromTheGivenName) {
    for (const char* name : {"X.png", "X (2).png", "notes", "archive.tar.gz", "a.b/name"})
        touch(path(name));
    // The number goes before the last dot of the file name, so archive.tar.gz becomes archive.tar
    // (2).gz, and a dot in a folder name is ignored. X.png skips to (3) because (2) exists,
    // whereas a given name that already ends in (2) is not parsed and gets a second number.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"free.png", "free.png"},
        {"X.png", "X (3).png"},
        {"X (2).png", "X (2) (2).png"},
        {"notes", "notes (2)"},
        {"archive.tar.gz", "archive.tar (2).gz"},
        {"a.b/name", "a.b/name (2)"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(Library::unique(path(given)), path(expected)) << given;
}

TEST_F(LibraryTest, UnexaminablePathsFailAndKeepTheItems) {
    // A link to itself: asking what is behind it fails, unlike asking about a missing file.
    const QString loop = path("loop");
    // The relative target is resolved in the link's own folder, so the link leads back to itself.
    ASSERT_TRUE(QFile::link("loop", loop));
    touch(videos + "/kept.mp4");
    test::waitFor(library.refresh());

    try {
        Library::unique(loop + "/x.png");
        ADD_FAILURE() << "no error";
    } catch (const LibraryError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("Cannot check existence of file")) << e.what();
    }
    // Only the pictures folder is unreadable, yet the whole refresh fails. The earlier list stays
    // complete instead of being replaced by the videos alone.
    library.setFolders({loop + "/Captures VELTO", videos});
    try {
        test::waitFor(library.refresh());
        ADD_FAILURE() << "no error";
    } catch (const LibraryError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("Exists failed")) << e.what();
    }
    EXPECT_EQ(names(), QStringList{"kept.mp4"});
    EXPECT_THROW(test::waitFor(library.newImageFile()), LibraryError);
}

TEST_F(LibraryTest, DeletingAScreenshotRemovesTheThumbnailOfItsName) {
    const QString thumb = QDir(dataDir()).filePath("thumbs/Capture 09.05.02.jpg");
    // One second newer than the video, so that the screenshot is the front item deleted below.
    touch(images + "/Capture 09.05.02.png", base.addSecs(1));
    touch(videos + "/Capture 09.05.02.mp4");
    touch(thumb);
    test::waitFor(library.refresh());
    ASSERT_EQ(library.items().size(), 2u);
    test::waitFor(library.deleteCapture(library.items().front()));
    EXPECT_FALSE(QFile::exists(thumb));
    EXPECT_FALSE(QFile::exists(images + "/Capture 09.05.02.png"));
    // The video with the same base name stays listed, and the list is up to date without the test
    // asking for another refresh.
    EXPECT_EQ(names(), QStringList{"Capture 09.05.02.mp4"});
}

TEST_F(LibraryTest, OverlappingRefreshesLastStartedWins) {
    // Each listing runs at once but is delivered when the test says.
    std::vector<std::shared_ptr<QPromise<CaptureListing>>> pending;
    library.setListingRunner([&](std::function<CaptureListing()> job) {
        auto promise = std::make_shared<QPromise<CaptureListing>>();
        // The result is stored at once, but the future counts as finished only after finish(),
        // which deliver() calls. This separates when a folder is read from when its listing
        // arrives.
        promise->start();
        promise->addResult(job());
        pending.push_back(promise);
        return promise->future();
    });
    const auto deliver = [&](size_t i) { pending[i]->finish(); };
    QSignalSpy changed(&library, &Library::changed);

    touch(images + "/a.png");
    auto first = library.refresh();
    touch(images + "/b.png", base.addSecs(1));
    auto second = library.refresh();
    // The second listing holds both files and arrives first. The older one, holding only a.png,
    // must then be dropped without a signal, though its future still completes so that its caller
    // is not left waiting.
    deliver(1);
    test::waitFor(std::move(second));
    deliver(0);
    test::waitFor(std::move(first));
    EXPECT_EQ(names(), QStringList({"b.png", "a.png"}));
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace velto
