// The home page on the offscreen platform: layout, options, microphones, gallery and deletion.
#include "ui/home/home_page.h"

#include "app/services/recorder_test_support.h"
#include "flows/capture_controller.h"
#include "services/library.h"
#include "services/shell_open.h"
#include "settings/settings.h"
#include "support/wait_for.h"
#include "tests/app/flows/controller_host.h"
#include "theme/app_theme.h"
#include "ui/home/card.h"
#include "ui/home/delete_dialog.h"
#include "ui/home/gallery_grid.h"
#include "ui/home/home_background.h"
#include "ui/home/sound_row.h"
#include "ui/home/start_button.h"
#include "ui/home/thumb.h"
#include "ui/home/toggle.h"
#include "ui/home/when_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Stands in for a microphone listing that finishes at once. The names are taken by value, so they
// live in the coroutine itself and not in a caller's variable that may be gone when the task is
// read.
QCoro::Task<QStringList> answer(QStringList names) {
    co_return names;
}

// Writes PNG data whatever the extension of the path, so it also makes the files that stand for
// videos. The modification time is set last, because saving the picture would replace it. A failed
// assertion here leaves this helper alone; the test that called it goes on.
void writeFile(const QString& path, const QDateTime& modified, QSize size = {64, 48}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "PNG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Gives every test the same start: known settings, a library pointed at two temporary folders, and
// no page yet. A test can therefore write files or change settings before make() builds the page,
// or after it to see the page follow.
class HomePageTest : public ::testing::Test {
protected:
    HomePageTest() {
        // Settings is one object for the whole process, so the values these tests depend on are
        // set again here whatever an earlier test left. The microphone is off, which is why a new
        // page lists nothing until a test switches it on.
        Settings::instance().update({.lang = "en",
                                     .accent = "caramel",
                                     .dark = true,
                                     .mic = false,
                                     .micDevice = "Old",
                                     .sysAudio = true});
        AppTheme::setCurrent(AppTheme::fromSettings(Settings::instance()));
        Library::instance().setFolders({pictures(), folders.filePath("Videos")});
        test::waitFor(Library::instance().refresh());
    }
    // The page goes first, then the event loop runs briefly, so that events still pending are
    // handled while the controller and the temporary folders exist.
    ~HomePageTest() override {
        page.reset();
        QTest::qWait(10);
    }

    QString pictures() const { return folders.filePath("Pictures"); }
    // The lambda counts its calls in listings, by which the tests tell how often the page asked
    // for microphones. It holds its own copy of mics, since the page may call it after make() has
    // returned.
    HomePage& make(QStringList mics = {}) {
        page = std::make_unique<HomePage>(c, nullptr, [this, mics] {
            ++listings;
            return answer(mics);
        });
        page->resize(900, 700);
        page->show();
        return *page;
    }
    void refresh() { test::waitFor(Library::instance().refresh()); }
    // Answers the next modal dialog with its button of that name.
    void answerDialog(const char* button) {
        // Has to be called before the choice that brings up the dialog: the timer then fires in
        // the dialog's own event loop and presses the button from there.
        QTimer::singleShot(50, [button] {
            auto* dialog = qobject_cast<home::DeleteDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The name contains an ampersand and tags, which a label could take for markup; its
            // text must still be the file name as it is on disk.
            EXPECT_EQ(dialog->findChild<QLabel*>("fileName")->text(), "Plage & <b>mer<b>.png");
            dialog->findChild<QPushButton*>(button)->click();
        });
    }

    // Members are destroyed in reverse order, so the page, which refers to the controller, has to
    // stay declared after it, and the folders outlive both.
    test::ControllerHost host;
    QTemporaryDir folders;
    CaptureController c;
    std::unique_ptr<HomePage> page;
    int listings = 0;
};

// Checks both sides of the limit: at 760 the cards are not yet side by side, at 761 they are.
TEST_F(HomePageTest, CardsSitSideBySideAbove760WithTheirButtonsAligned) {
    make();
    page->resize(760, 700);
    EXPECT_FALSE(page->cardsSideBySide());
    page->resize(761, 700);
    EXPECT_TRUE(page->cardsSideBySide());
    // Lets the new layout settle before heights and positions are measured.
    QTest::qWait(20);
    home::Card* image = page->imageCard();
    home::Card* video = page->videoCard();
    // Each button's position is relative to its own parent, so both are mapped to the page before
    // their heights on it are compared.
    EXPECT_EQ(image->height(), video->height());
    EXPECT_EQ(image->button()->mapTo(page.get(), QPoint()).y(),
              video->button()->mapTo(page.get(), QPoint()).y());
}

// Goes both ways: the click must reach the stored setting, which the fixture left on, and a change
// of the setting must reach the toggle without a click.
TEST_F(HomePageTest, OptionsGoToTheSettingsAndFollowThem) {
    make();
    auto* row = page->soundRow();
    QTest::mouseClick(row->pcSound(), Qt::LeftButton);
    EXPECT_FALSE(Settings::instance().sysAudio());
    EXPECT_FALSE(row->pcSound()->isSelected());
    Settings::instance().update({.sysAudio = true});
    EXPECT_TRUE(row->pcSound()->isSelected()) << "follows a change made elsewhere";
    EXPECT_EQ(listings, 0) << "the microphones are listed only when the microphone is on";
}

struct MicCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QStringList mics;
    QString storedDevice;
    QString device;  // micDevice once listed
    bool listShown;
};

class MicListing : public HomePageTest, public ::testing::WithParamInterface<MicCase> {};

TEST_P(MicListing, FollowsTheListedMicrophones) {
    const MicCase& m = GetParam();
    // Set before the page is built, so the page finds the microphone already on and lists without
    // a click.
    Settings::instance().update({.mic = true, .micDevice = m.storedDevice});
    make(m.mics);
    // With no microphones the page's list equals the expected one from the start, so the count is
    // needed too: it proves that a listing was asked for.
    ASSERT_TRUE(spinUntil([&] { return listings == 1 && page->mics() == m.mics; }, 2s));
    QTest::qWait(10);
    EXPECT_EQ(Settings::instance().micDevice(), m.device);
    QComboBox* list = page->soundRow()->micList();
    EXPECT_EQ(list->isVisible(), m.listShown);
    if (m.listShown) {
        EXPECT_EQ(list->currentText(), m.device);
    }
    // One setting that has nothing to do with sound, then the microphone off and on again. The
    // count must stay at one even in the case with no microphones, where the list is still empty.
    Settings::instance().update({.delay = 3});
    Settings::instance().update({.mic = false});
    Settings::instance().update({.mic = true});
    QTest::qWait(10);
    EXPECT_EQ(listings, 1) << "settings changes never list again";
}

// A single microphone replaces the stored "Old" and needs no list to choose from. Of A and B, a
// stored "Gone" is not among them and becomes A, while a stored B stays. An empty listing leaves
// "Old" in the settings.
INSTANTIATE_TEST_SUITE_P(
    HomePage, MicListing,
    ::testing::Values(MicCase{"OneTakesTheSetting", {"USB Mic"}, "Old", "USB Mic", false},
                      MicCase{"StaleFallsToTheFirst", {"A", "B"}, "Gone", "A", true},
                      MicCase{"KnownStays", {"A", "B"}, "B", "B", true},
                      MicCase{"NoneChangesNothing", {}, "Old", "Old", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first click switches the microphone on and causes the one listing. The next two switch it
// off and on again with A and B already known, so the count stays at 1.
TEST_F(HomePageTest, SwitchingTheMicrophoneOnListsOnlyWhileTheListIsEmpty) {
    make({"A", "B"});
    home::Toggle* mic = page->soundRow()->microphone();
    QTest::mouseClick(mic, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->mics().size() == 2; }, 2s));
    EXPECT_TRUE(Settings::instance().mic());
    QTest::mouseClick(mic, Qt::LeftButton);
    QTest::mouseClick(mic, Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_EQ(listings, 1);
}

TEST_F(HomePageTest, TheRecordButtonStaysRedWhateverTheAccent) {
    make();
    // The fill under the fixture's caramel accent, to prove that the change to blue does reach the
    // image card; otherwise an unchanged red on the video card would show nothing.
    const QColor before = page->imageCard()->button()->fill();
    Settings::instance().update({.accent = "blue"});
    AppTheme::setCurrent(AppTheme::fromSettings(Settings::instance()));
    EXPECT_NE(page->imageCard()->button()->fill(), before);
    EXPECT_EQ(page->videoCard()->button()->fill(), QColor::fromRgba(0xFFE53935));
}

TEST_F(HomePageTest, TheGalleryCountsAtMostFortyAndShowsTheEmptyState) {
    make();
    EXPECT_TRUE(page->findChild<QWidget*>("emptyGallery")->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("count")->text(), "0");
    const QDateTime base(QDate(2025, 3, 7), QTime(9, 0));
    // The files are one second apart, so their order is certain: c44 is the newest and must come
    // first among the 40 tiles.
    for (int i = 0; i < 45; ++i)
        writeFile(pictures() + QStringLiteral("/c%1.png").arg(i), base.addSecs(i));
    refresh();
    EXPECT_EQ(page->findChild<QLabel*>("count")->text(), "40");
    EXPECT_FALSE(page->findChild<QWidget*>("emptyGallery")->isVisible());
    EXPECT_EQ(page->gallery()->tiles().size(), 40u);
    EXPECT_EQ(page->gallery()->tiles().front()->capture().name(), "c44.png") << "newest first";
}

// Fault mended: the tiles of the first and last rows, grown under the pointer, are no longer
// clipped by the gallery, whatever the width.
TEST_F(HomePageTest, GrownTilesOfTheFirstAndLastRowsStayInsideTheGallery) {
    for (int i = 0; i < 6; ++i)
        writeFile(pictures() + QString("/shot %1.png").arg(i), QDateTime::currentDateTime());
    refresh();
    make();
    // The number of columns follows the width, so several widths put different tiles in the first
    // and last rows.
    for (const int width : {700, 900, 1400}) {
        page->resize(width, 700);
        // The resize has to be carried through the layouts before the tiles' geometry means
        // anything.
        QApplication::processEvents();
        const home::GalleryGrid* grid = page->gallery();
        ASSERT_EQ(grid->tiles().size(), 6u);
        for (const home::Thumb* tile : grid->tiles())
            EXPECT_TRUE(grid->rect().contains(tile->geometry()))
                << width << ": " << tile->geometry().y() << " + " << tile->height() << " in "
                << grid->height();
    }
}

// The gallery's main paths: a click on a tile opens a picture in the editor and a video in its
// player, the menu's open and folder items do the same and show the file in its folder, and
// the folder buttons create their folder before opening it.
TEST_F(HomePageTest, TilesAndFolderButtonsOpenWhatTheyShow) {
    QStringList launched;
    // Records each launch as one string, the program and its arguments, and reports success, so
    // that nothing is really started.
    const ProgramLauncher previous =
        setProgramLauncher([&](const QString& program, const QStringList& args) {
            launched += program + u' ' + args.join(u' ');
            return true;
        });
    const QString picture = pictures() + "/picture.png";
    const QString video = folders.filePath("Videos/video.mp4");
    writeFile(picture, QDateTime::currentDateTime().addSecs(-60));
    // Holds PNG data under a video's name; that is enough here, since the file is only handed to
    // the recorded launcher.
    writeFile(video, QDateTime::currentDateTime());
    refresh();
    make();
    // Searches the current tiles at every use, so that no pointer is kept while the gallery may
    // replace them.
    const auto tileOf = [&](const QString& file) -> home::Thumb* {
        for (home::Thumb* t : page->gallery()->tiles())
            if (t->capture().file() == file) return t;
        return nullptr;
    };
    ASSERT_TRUE(tileOf(picture) && tileOf(video));

    QTest::mouseClick(tileOf(video), Qt::LeftButton, {}, tileOf(video)->rect().center());
    EXPECT_EQ(launched, QStringList({"xdg-open " + video}));
    launched.clear();
    tileOf(video)->choose("open");
    EXPECT_EQ(launched, QStringList({"xdg-open " + video}));
    launched.clear();
    tileOf(picture)->choose("folder");
    // The launch may come later than the choice, hence the wait. Only the folder's path is looked
    // for, so the test does not depend on which program shows the file.
    EXPECT_TRUE(spinUntil([&] { return !launched.isEmpty(); }, 5s));
    EXPECT_TRUE(launched.value(0).contains(pictures())) << launched.join("; ").toStdString();

    QTest::mouseClick(tileOf(picture), Qt::LeftButton, {}, tileOf(picture)->rect().center());
    ASSERT_TRUE(spinUntil([&] { return c.stage() == Stage::editor; }, 5s));
    EXPECT_EQ(c.doc()->file, picture);
    // Leaves the editor, so that the next wait cannot succeed on the stage reached by the click.
    c.goHome();
    tileOf(picture)->choose("open");
    ASSERT_TRUE(spinUntil([&] { return c.stage() == Stage::editor; }, 5s));
    EXPECT_EQ(c.doc()->file, picture);

    for (const auto& [button, folder] : {std::pair{"picturesFolder", pictures()},
                                         std::pair{"videosFolder", folders.filePath("Videos")}}) {
        SCOPED_TRACE(button);
        launched.clear();
        // The folder is removed first, so its presence after the click can only come from the
        // button.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        page->findChild<QAbstractButton*>(button)->click();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "created first";
        EXPECT_EQ(launched, QStringList({"xdg-open " + folder}));
    }
    // The recorder writes to the local list, so it must not stay in place once this test's
    // variables are gone.
    setProgramLauncher(previous);
}

// Sizes asked while a picture is being scaled are not queued one by one: the latest wins.
TEST(HomeBackground, IsScaledOffThePaintToTheLatestSizeAsked) {
    auto& background = home::HomeBackground::instance();
    const QSize size(640, 400);
    background.covering({300, 200});
    background.covering({500, 300});
    background.covering(size);
    // Asking again is how the result is fetched: until the scaled picture is ready, what comes
    // back may have another size.
    ASSERT_TRUE(spinUntil([&] { return background.covering(size).size() == size; }, 5s));
    EXPECT_EQ(background.covering(size),
              home::coverPicture(QStringLiteral(":/assets/home_bg.jpg"), size));
    EXPECT_TRUE(home::coverPicture(QStringLiteral(":/assets/missing.jpg"), size).isNull());
}

// 64 of the width is margin. A width of 64 + 244 leaves exactly one column's worth and gives 1,
// one pixel more gives 2; 732 is three times 244 and gives 3, 733 gives 4. A width of 0 still
// gives one column.
TEST(GalleryGrid, ColumnsAreTheInnerWidthOver244RoundedUp) {
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{
             {0, 1}, {64 + 244, 1}, {64 + 245, 2}, {64 + 732, 3}, {64 + 733, 4}}) {
        EXPECT_EQ(home::GalleryGrid::columnsFor(width), columns) << width;
    }
}

// The present moment is passed in, so the result does not depend on the day the test runs. Only
// the word for today changes with the language; the date is day first in both, 07/03 being 7
// March.
TEST(WhenLabel, TodayOrTheFullDateInBothLanguages) {
    const QDateTime now(QDate(2026, 5, 2), QTime(18, 0));
    const QDateTime morning(QDate(2026, 5, 2), QTime(9, 5));
    const QDateTime march(QDate(2025, 3, 7), QTime(14, 30));
    Settings::instance().update({.lang = "fr"});
    EXPECT_EQ(home::whenLabel(morning, now), "Aujourd'hui 09:05");
    EXPECT_EQ(home::whenLabel(march, now), "07/03/2025 14:30");
    Settings::instance().update({.lang = "en"});
    EXPECT_EQ(home::whenLabel(morning, now), "Today 09:05");
    EXPECT_EQ(home::whenLabel(march, now), "07/03/2025 14:30");
}

TEST_F(HomePageTest, DeletingAsksFirstAndOnlyYesRemovesTheFileAndItsTile) {
    const QString file = pictures() + "/Plage & <b>mer<b>.png";
    writeFile(file, QDateTime::currentDateTime());
    refresh();
    make();
    ASSERT_EQ(page->gallery()->tiles().size(), 1u);
    answerDialog("cancel");
    page->gallery()->tiles().front()->choose("delete");
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(page->gallery()->tiles().size(), 1u);

    answerDialog("delete");
    page->gallery()->tiles().front()->choose("delete");
    // The tile may go a little after the dialog closes, so the empty gallery is waited for before
    // the file is checked.
    ASSERT_TRUE(spinUntil([&] { return page->gallery()->tiles().empty(); }, 2s));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(page->findChild<QWidget*>("emptyGallery")->isVisible());
}

// The menu is open while another program deletes the file: the gallery drops the tile, and the
// item chosen afterwards must not act on it (no dialog, nothing opened).
TEST_F(HomePageTest, AChoiceFromTheMenuOfAVanishedTileIsIgnored) {
    const QString file = pictures() + "/gone.png";
    writeFile(file, QDateTime::currentDateTime());
    refresh();
    make();
    ASSERT_EQ(page->gallery()->tiles().size(), 1u);
    // Turns null when the tile is destroyed, so the test can ask whether it still exists without
    // touching freed memory.
    QPointer<home::Thumb> tile = page->gallery()->tiles().front();
    bool dialogShown = false;
    // Set up before the menu is asked for, since sending the event may not return until the menu
    // has closed.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QFile::remove(file);
        refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->gallery()->tiles().empty(); }, 2000));
        // Should a dialog come up anyway, it is closed so that the test can end.
        QTimer::singleShot(100, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        menu->setActiveAction(menu->actions().back());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            tile->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tile, &event);
    // Longer than the 100 ms after which an unexpected dialog would be noticed, and time for a
    // deferred deletion of the tile.
    QTest::qWait(200);
    EXPECT_FALSE(tile) << "gone once its menu closed";
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(page->gallery()->tiles().empty());
}

TEST_F(HomePageTest, ACaptureAddedByAnotherProgramAppearsAsATile) {
    // No refresh is called after the file is written, so the tile can only come from watching. It
    // is switched off at the end because the library is shared with the other tests.
    Library::instance().setWatching(true);
    make();
    writeFile(pictures() + "/from elsewhere.png", QDateTime::currentDateTime(), {1200, 600});
    ASSERT_TRUE(spinUntil([&] { return page->gallery()->tiles().size() == 1; }, 3s));
    home::Thumb* tile = page->gallery()->tiles().front();
    // The tile appears before its picture has been read, so the picture needs a wait of its own.
    ASSERT_TRUE(spinUntil([&] { return tile->picture().has_value(); }, 3s));
    EXPECT_EQ(tile->picture()->image.width(), home::thumbWidth) << "decoded small";
    Library::instance().setWatching(false);
}

TEST(ThumbPicture, BrokenPicturesAndVideosWithoutThumbnailShowAnIcon) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png"), video = dir.filePath("film.mp4");
    // Both files get the same unreadable bytes, so the extension alone decides between the broken
    // picture and the film.
    for (const QString& path : {broken, video}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    using Kind = home::ThumbPicture::Kind;
    EXPECT_EQ(home::readThumbPicture(Capture(broken, {})).picture.kind, Kind::broken);
    EXPECT_EQ(home::readThumbPicture(Capture(video, {})).picture.kind, Kind::film);
}

TEST(ThumbPicture, LargePicturesAreKeptReducedAndAChangedFileIsReadAgain) {
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.png"), cache = dir.filePath("cache");
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 5));
    // Reads and keeps what is left to keep, as the gallery does once it has time.
    const auto read = [&](const Capture& capture) {
        home::ThumbRead r = home::readThumbPicture(capture, cache);
        if (r.unkept) ThumbStore(cache).keep(r.picture.image, *r.unkept);
        return r.picture;
    };
    writeFile(file, t, {1000, 500});
    const auto first = read(Capture(file, t));
    // A width of 460 for a picture of 1000 by 500 gives a height of 500 × 460 / 1000 = 230.
    EXPECT_EQ(first.image.size(), QSize(home::thumbWidth, 230));
    ASSERT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(read(Capture(file, t)).image.size(), first.image.size());

    // The later time makes this another version of the file, which gets a copy of its own beside
    // the first. Two copies in all also show that the second read of the unchanged file added
    // none.
    writeFile(file, t.addSecs(60), {920, 920});
    const auto changed = read(Capture(file, t.addSecs(60)));
    EXPECT_EQ(changed.image.size(), QSize(home::thumbWidth, home::thumbWidth));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 2);

    writeFile(dir.filePath("small.png"), t, {200, 100});
    read(Capture(dir.filePath("small.png"), t));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 2)
        << "small pictures are read as they are";
}

}  // namespace
}  // namespace velto
