// The editor page on the offscreen platform: pointer and keyboard input, the toolbar, the
// context menu, and the outputs against a scripted host with the save dialog's answer injected.
#include "ui/editor/editor.h"

#include "flows/capture_controller.h"
#include "services/library.h"
#include "services/shell_open.h"
#include "services/thumb_store.h"
#include "settings/settings.h"
#include "tests/app/flows/controller_host.h"
#include "ui/editor/action_button.h"
#include "ui/editor/color_swatch.h"
#include "ui/editor/editor_canvas.h"
#include "ui/editor/editor_output.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/editor/flatten.h"
#include "ui/editor/text_entry.h"
#include "ui/editor/tool_button.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace editor;
using channel::Map;

// What a toast said, and the path that came with it, if there was one.
struct Toast {
    QString message;
    std::optional<QString> path;
};

// The folder and file name the editor proposed when it asked where to save.
struct DialogCall {
    QString folder, name;
};

// Members are destroyed from the bottom up, so the editor goes before the document and the
// controller it was built on, and the temporary directory goes last. Settings, the library and the
// program launcher are shared by the whole process, so the constructor sets them anew for each
// test.
class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        // The settings outlive a test, so the language is put back here after the tests that
        // switch to French.
        Settings::instance().update({.lang = "en"});
        Library::instance().setFolders({dir.filePath("Pictures"), dir.filePath("Videos")});
        // Both outputs succeed unless a test answers otherwise. A later answer() for the same
        // method replaces this one.
        host.answer("copyImage", true);
        host.answer("saveImage", true);
        QObject::connect(&c, &CaptureController::toasts,
                         [this](const QString& m, const std::optional<QString>& p) {
                             toasts.push_back({m, p});
                         });
        // Records the program followed by its arguments as one list and reports success, so no
        // process starts. The launcher it replaces is kept for the destructor.
        previousLauncher = setProgramLauncher([this](const QString& program, const QStringList& a) {
            launched.push_back(QStringList{program} + a);
            return true;
        });
        // Paths built from USERPROFILE now fall inside the temporary directory. The variable
        // belongs to the process, so the destructor removes it.
        qputenv("USERPROFILE", dir.path().toUtf8());
    }
    ~EditorTest() override {
        // The installed launcher captures this fixture, so leaving it in place would let a later
        // launch call into a destroyed object.
        setProgramLauncher(previousLauncher);
        qunsetenv("USERPROFILE");
    }

    // An editor in a window of the given width, shown, with the dialog answering `answer`.
    Editor& open(std::optional<QString> file = std::nullopt, QSize window = {1000, 700},
                 QSize picture = {400, 300}) {
        QImage image(picture, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The document is shared with the editor, so a test can read the file name that a save
        // stored in it. A second open() replaces document and editor, but toasts, dialogs and host
        // calls keep adding up.
        doc = std::make_shared<EditorDoc>(EditorDoc{image, file});
        editor = std::make_unique<Editor>(c, doc, nullptr);
        // Reads `answer` when the dialog is asked for, not now, so tests may set it after open().
        // An empty answer stands for a cancelled dialog.
        editor->setSaveDialog([this](QWidget*, const QString& folder, const QString& name) {
            dialogs.push_back({folder, name});
            return answer;
        });
        editor->resize(window);
        editor->show();
        // Positions and keyboard focus mean something once the window is shown. This is EXPECT and
        // not ASSERT because ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return *editor;
    }

    EditorCanvas& canvas() { return *editor->canvas(); }
    // Goes through the mapping of the moment. A crop or a resized canvas changes it, so a point
    // has to be converted again after either.
    QPoint view(QPointF picture) { return canvas().mapping().toView(picture).toPoint(); }

    void drag(QPointF from, QPointF to) {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, view(from));
        const QPoint a = view(from), b = view(to);
        // Four steps, the last exactly on the end point, so the canvas sees a movement and not a
        // press and release far apart.
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(&canvas(), a + (b - a) * i / 4);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, b);
    }

    // Sends to whichever widget has the focus, so a shortcut also tests that the keyboard is where
    // it should be. Some widget must have the focus by then.
    void keys(QKeySequence seq) { QTest::keySequence(QApplication::focusWidget(), seq); }

    // Lets queued replies and signals arrive. The wait is fixed and short, so work of uncertain
    // length is awaited with qWaitFor() or the thread pool instead.
    void settle() {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }

    // Needs an earlier saveImage call, whose argument is a map. It returns a copy, so a later save
    // does not change what a test already holds.
    Map lastSave() const { return *host.last("saveImage").argument.asMap(); }

    QTemporaryDir dir;
    test::ControllerHost host;
    CaptureController c;
    std::shared_ptr<EditorDoc> doc;
    std::unique_ptr<Editor> editor;
    std::optional<SaveChoice> answer;
    std::vector<DialogCall> dialogs;
    std::vector<Toast> toasts;
    std::vector<QStringList> launched;
    ProgramLauncher previousLauncher;
};

TEST(ViewMapping, FitsWithAMarginAndMapsBothWays) {
    const ViewMapping m = ViewMapping::fit({1000, 700}, 1.5, {2400, 1350});
    // At 1.5 the 1000 by 700 view has 1500 device pixels across. A margin of 28 on both sides
    // leaves 944, or 1416 device pixels, and 1416 / 2400 = 0.59. The height is 0.59 × 1350 / 1.5 =
    // 531, so the top is (700 - 531) / 2 = 84.5.
    EXPECT_NEAR(m.scale, 0.59, 1e-9);
    EXPECT_NEAR(m.origin.x(), 28, 1e-9);
    EXPECT_NEAR(m.origin.y(), 84.5, 1e-9);
    // The centre of the view has to be the centre of the picture, in both directions.
    const QPointF p = m.toImage({500, 350});
    EXPECT_NEAR(p.x(), 1200, 1e-9);
    EXPECT_NEAR(p.y(), 675, 1e-9);
    EXPECT_NEAR(m.toView({1200, 675}).x(), 500, 1e-9);

    // A small picture is shown one picture pixel per device pixel, centred.
    const ViewMapping small = ViewMapping::fit({1000, 700}, 2, {400, 300});
    EXPECT_EQ(small.scale, 1);
    // At ratio 2 the 400 by 300 picture covers 200 by 150 view units, so it starts at (1000 - 200)
    // / 2 = 400 and (700 - 150) / 2 = 275. A picture pixel is then half a view unit, which is what
    // factor() returns.
    EXPECT_EQ(small.origin, QPointF(400, 275));
    EXPECT_DOUBLE_EQ(small.factor(), 0.5);
}

TEST_F(EditorTest, PenDragAddsAStrokeAndAClickDrawsNothing) {
    open();
    // The session keeps a pen drag of no length as a dot, so the canvas has to tell a click from a
    // drag for this to add nothing.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({100, 100}));
    EXPECT_EQ(editor->session().history().size(), 1);
    drag({100, 100}, {200, 150});
    ASSERT_EQ(editor->session().current().annots.size(), 1u);
    EXPECT_TRUE(editor->toolbar()->undoButton()->isEnabled());
    EXPECT_FALSE(editor->toolbar()->redoButton()->isEnabled());
    EXPECT_TRUE(editor->toolbar()->saveButton()->hasMarker());
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(editor->toolbar()->undoButton()->isEnabled());
    EXPECT_TRUE(editor->toolbar()->redoButton()->isEnabled());
    EXPECT_TRUE(editor->toolbar()->saveButton()->hasMarker());  // until the next save
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(editor->session().history().index(), 1);
}

TEST_F(EditorTest, TextEntryCommitsOnEnterAndGivesTheKeyboardBack) {
    open();
    // Tool buttons are addressed by position: pen, highlighter, arrow, box, redact, steps, text,
    // crop, from 0 to 7. Adding or moving a tool shifts the numbers used in these tests.
    editor->toolbar()->toolButton(6)->click();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({50, 60}));
    TextEntry* entry = canvas().textEntry();
    // Focus may reach the field through the event loop, and keys typed before that would go
    // elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }));
    // The field sits 4 pixels above the clicked point.
    EXPECT_EQ(entry->pos(), (view({50, 60}) - QPoint(0, 4)));
    EXPECT_GE(entry->width(), TextEntry::minWidth);
    QTest::keyClicks(entry, QStringLiteral("  hello  "));
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(editor->session().current().annots.size(), 1u);
    const auto* label = dynamic_cast<const Label*>(editor->session().current().annots[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("hello"));
    EXPECT_TRUE(entry->isHidden());
    // Without this the next shortcut would go to the hidden field and not to the editor.
    EXPECT_TRUE(editor->hasFocus());
}

// A colour or a width restyles the open field and leaves it open; any other toolbar press
// commits it.
TEST_F(EditorTest, ColourAndWidthRestyleTheOpenEntryOtherPressesCommitIt) {
    open();
    editor->toolbar()->toolButton(6)->click();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({50, 60}));
    TextEntry* entry = canvas().textEntry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }));
    QTest::keyClicks(entry, QStringLiteral("note"));
    const int sizeBefore = entry->font().pixelSize();

    // Sent as mouse events rather than with click(), so that the press and focus handling runs
    // too. That is where an open field could lose the keyboard.
    QTest::mouseClick(editor->toolbar()->swatch(3), Qt::LeftButton);
    QTest::mouseClick(editor->toolbar()->widthButton(2), Qt::LeftButton);
    EXPECT_TRUE(editor->session().textAt());
    EXPECT_TRUE(entry->hasFocus());
    EXPECT_EQ(entry->palette().color(QPalette::Text).rgba(), editor::palette[3]);
    EXPECT_GT(entry->font().pixelSize(), sizeBefore);
    // Typed after the restyling, into the same field: "note" becomes "notes", which shows that the
    // text survived.
    QTest::keyClicks(entry, QStringLiteral("s"));

    QTest::mouseClick(editor->toolbar()->toolButton(0), Qt::LeftButton);
    EXPECT_FALSE(editor->session().textAt());
    ASSERT_EQ(editor->session().current().annots.size(), 1u);
    const auto* label = dynamic_cast<const Label*>(editor->session().current().annots[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("notes"));
    EXPECT_EQ(label->color, editor::palette[3]);
    EXPECT_EQ(label->width, widthPresets[2]);
    EXPECT_TRUE(editor->hasFocus());
}

// With the crop tool the crop button's room is kept: the toolbar's rows do not change when the
// button appears under a drag, so the picture does not move under the pointer.
TEST_F(EditorTest, ACropDragNeverChangesTheToolbarsRows) {
    for (const int width : {924, 1000, 1180, 1380}) {
        open(std::nullopt, {width, 700});
        editor->toolbar()->toolButton(7)->click();
        // The layout has to be finished before the height is read, or the comparison below would
        // start from a passing value.
        settle();
        const int height = editor->toolbar()->height();
        // Both points are converted before the press. Converting the second one during the drag
        // would follow a picture that had moved and hide the fault this test looks for.
        const QPoint from = view({50, 50}), to = view({150, 120});
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&canvas(), to);
        // Checked with the button still down: the selection is already large enough to apply,
        // which is when the crop button appears.
        ASSERT_TRUE(editor->session().cropReady());
        EXPECT_FALSE(editor->toolbar()->cropButton()->isHidden());
        EXPECT_EQ(editor->toolbar()->height(), height) << width;
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);
    }
}

TEST_F(EditorTest, EscapeAndEnterDuringACrop) {
    open();
    editor->toolbar()->toolButton(7)->click();
    drag({50, 50}, {150, 120});
    EXPECT_TRUE(editor->toolbar()->cropButton()->isVisible());
    keys(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(editor->session().crop());
    EXPECT_EQ(editor->session().tool(), Tool::pen);
    EXPECT_FALSE(editor->toolbar()->cropButton()->isVisible());

    editor->toolbar()->toolButton(7)->click();
    drag({50, 50}, {150, 120});
    keys(QKeySequence(Qt::Key_Return));
    // 150 - 50 by 120 - 50. The exact size relies on the picture being small enough to show
    // unreduced; at a reduced scale, rounding in view() could move the edges.
    EXPECT_EQ(editor->session().current().image.size(), QSize(100, 70));
    EXPECT_EQ(editor->session().tool(), Tool::pen);
    // Enter without the crop tool does nothing.
    keys(QKeySequence(Qt::Key_Return));
    // The two steps are the opened picture and the crop, so the second Enter added none.
    EXPECT_EQ(editor->session().history().size(), 2);
}

// The buffer a save paints follows the picture's size through a crop, its undo and its redo,
// so that the first save after them does not pay for a fresh one.
TEST_F(EditorTest, TheSaveBufferFollowsCropUndoAndRedo) {
    const QSize whole(400, 300), cropped(100, 70);
    open();
    editor->toolbar()->toolButton(7)->click();
    drag({50, 50}, {150, 120});
    keys(QKeySequence(Qt::Key_Return));
    ASSERT_EQ(editor->session().current().image.size(), cropped);
    // The buffer is prepared on the global thread pool, so it may be asked about once the pool is
    // idle. The same wait follows each change of size below.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(cropped));
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(whole));
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(cropped));
}

// A picture only looked at keeps no save buffer; the first change makes it, and it is given back
// once a save is over, to be made again by the next change.
TEST_F(EditorTest, TheSaveBufferLivesFromAChangeToTheEndOfTheSave) {
    const QSize whole(400, 300);
    // The buffer belongs to the process, so one left by an earlier test would make the first check
    // fail.
    releaseRgba();
    open();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(rgbaReady(whole)) << "made on opening";
    drag({100, 100}, {200, 150});
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(whole));
    // The picture has no file yet, so Ctrl+S asks, and this answers with the PNG type.
    answer = SaveChoice{dir.filePath("shot"), false};
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    // Makes sure the save has ended before the buffer is expected to be gone.
    ASSERT_EQ(toasts.back().message, QStringLiteral("Image saved"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(rgbaReady(whole)) << "kept after the save";
    drag({100, 200}, {200, 250});
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(rgbaReady(whole));
}

// A held key repeats: only Undo and Redo act on the repeats.
TEST_F(EditorTest, HeldSaveOpensOneDialog) {
    open();
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // One real press and two repeats, without a release, as a held key sends them. The injected
    // dialog returns at once, so nothing modal would block a second one: acting on the repeats
    // would show up as more calls.
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"),
                        repeat);
        QApplication::sendEvent(target, &press);
    }
    settle();
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(EditorTest, ContextMenuShowsFolderOnlyWithAFileAndUndoOnlyWhenPossible) {
    open();
    // Compares the entries' keys, not their texts, so the result does not depend on the language.
    EXPECT_EQ(editor->menuKeys(), QStringList({"saveAs", "save", "copy", "copyText", "tintora"}));
    drag({100, 100}, {200, 150});
    EXPECT_EQ(editor->menuKeys(),
              QStringList({"saveAs", "save", "copy", "copyText", "tintora", "undo"}));
    // The file does not exist on disk: the folder entry depends on the document having a file
    // name. The new editor has a fresh history, so undo is gone again.
    open(dir.filePath("a.png"));
    EXPECT_EQ(editor->menuKeys(),
              QStringList({"saveAs", "save", "copy", "copyText", "folder", "tintora"}));

    // The menu's choice runs; a right-click first commits an open entry.
    editor->setMenuRunner([](QMenu&, QPoint) { return QStringLiteral("copy"); });
    editor->toolbar()->toolButton(6)->click();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({50, 60}));
    // Sets the text on the session directly, without typing. The right-click must commit it before
    // the menu's choice runs, which gives one annotation and one copy.
    editor->session().setText(QStringLiteral("x"));
    QTest::mouseClick(&canvas(), Qt::RightButton, {}, view({10, 10}));
    settle();
    EXPECT_EQ(editor->session().current().annots.size(), 1u);
    EXPECT_EQ(host.count("copyImage"), 1);
}

TEST_F(EditorTest, CopySendsPremultipliedRgbaAndLeavesDirtyAlone) {
    open();
    drag({100, 100}, {200, 150});
    keys(QKeySequence(Qt::CTRL | Qt::Key_C));
    settle();
    const Map copy = *host.last("copyImage").argument.asMap();
    EXPECT_EQ(*copy.at("rgba").asBool(), true);
    // The width of the picture itself, not of the view it is shown in.
    EXPECT_EQ(*copy.at("w").asInteger(), 400);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, QStringLiteral("Image copied"));
    EXPECT_TRUE(editor->session().dirty());

    // From here on the host refuses, so the same shortcut must report a failure and not repeat the
    // first message.
    host.answer("copyImage", false);
    keys(QKeySequence(Qt::CTRL | Qt::Key_C));
    settle();
    EXPECT_EQ(toasts.back().message, QStringLiteral("Copy failed"));
}

// Recognition runs on a worker with the button turning meanwhile; what it found, or that it found
// nothing, is said once it is done. Shortcut, button and menu item all start it.
TEST_F(EditorTest, CopyTextWorksInTheBackgroundAndSaysWhatItFound) {
    open();
    ActionButton& button = *editor->toolbar()->copyTextButton();
    EXPECT_FALSE(button.isHidden());
    keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Checked before any event runs, so the button has to turn busy while the key press is
    // handled.
    EXPECT_TRUE(button.isBusy());
    // The limit is wide because recognition can be slow; the wait ends as soon as the toast
    // arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.empty(); }, 20000));
    EXPECT_FALSE(button.isBusy());
    EXPECT_EQ(toasts[0].message, QStringLiteral("No text found"));

    QImage words(420, 60, QImage::Format_ARGB32_Premultiplied);
    words.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is handed to the document, so all
        // the drawing is in the pixels by then.
        QPainter p(&words);
        QFont f;
        f.setPixelSize(24);
        p.setFont(f);
        p.drawText(words.rect(), Qt::AlignCenter, QStringLiteral("Hello world"));
    }
    doc = std::make_shared<EditorDoc>(EditorDoc{words, std::nullopt});
    // Built by hand, since open() makes a blank picture. The first editor is destroyed here and
    // `button` with it, so that reference must not be used below.
    editor = std::make_unique<Editor>(c, doc, nullptr);
    editor->resize(1000, 700);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    editor->setMenuRunner([](QMenu&, QPoint) { return QStringLiteral("copyText"); });
    QTest::mouseClick(&canvas(), Qt::RightButton, {}, view({10, 10}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 20000));
    // The count includes the space: 5 + 1 + 5 = 11.
    EXPECT_EQ(toasts[1].message, QStringLiteral("Text copied (11 characters)"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello world"));
}

// Redaction and steps are tools of the bar like the others: chosen there, drawn by dragging or
// clicking on the canvas, undone with Ctrl+Z.
TEST_F(EditorTest, RedactAndStepsFromTheToolbar) {
    open();
    editor->toolbar()->toolButton(4)->click();
    EXPECT_EQ(editor->session().tool(), Tool::redact);
    drag({100, 100}, {200, 150});
    editor->toolbar()->toolButton(5)->click();
    // Step marks are placed by clicks, unlike the strokes, so two clicks add two annotations.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({50, 60}));
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, view({80, 60}));
    // Refers to the list of the current step. After the undo another step is current, which is why
    // the last check asks the session again.
    const AnnotList& annots = editor->session().current().annots;
    ASSERT_EQ(annots.size(), 3u);
    EXPECT_NE(dynamic_cast<const Redact*>(annots[0].get()), nullptr);
    // The third annotation but the second mark: numbering counts the step marks and skips the
    // redaction.
    EXPECT_EQ(dynamic_cast<const StepMark*>(annots[2].get())->number, 2);
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(editor->session().current().annots.size(), 2u);
}

TEST_F(EditorTest, FirstSaveAsksAndTheTypeGivesTheExtension) {
    open();
    drag({100, 100}, {200, 150});
    // The second value chooses JPEG. The typed name has no extension, so the chosen type adds
    // .jpg.
    answer = SaveChoice{dir.filePath("shot"), true};
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    ASSERT_EQ(dialogs.size(), 1u);
    // A picture without a file is offered the library's image folder and a PNG name, whatever type
    // is chosen in the end.
    EXPECT_EQ(dialogs[0].folder, Library::instance().images());
    EXPECT_TRUE(dialogs[0].name.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(*lastSave().at("path").asString(), dir.filePath("shot.jpg"));
    EXPECT_EQ(*lastSave().at("jpg").asBool(), true);
    EXPECT_EQ(*lastSave().at("rgba").asBool(), true);
    // The save stores its path in the document. The second Ctrl+S below relies on that: it writes
    // to the same file without a dialog.
    EXPECT_EQ(doc->file, dir.filePath("shot.jpg"));
    EXPECT_FALSE(editor->session().dirty());
    EXPECT_FALSE(editor->toolbar()->saveButton()->hasMarker());
    EXPECT_EQ(toasts.back().message, QStringLiteral("Image saved"));
    EXPECT_EQ(toasts.back().path, dir.filePath("shot.jpg"));

    drag({100, 200}, {200, 250});
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(host.count("saveImage"), 2);
    EXPECT_EQ(*lastSave().at("path").asString(), dir.filePath("shot.jpg"));
}

TEST_F(EditorTest, TheExtensionDecidesTheEncoding) {
    const struct {
        QString name;
        bool jpgType;
        QString written;
        bool jpg;
    } cases[] = {
        {"a.JPEG", false, "a.JPEG", true},      {"b.bmp", true, "b.bmp.jpg", true},
        {"e.webp", false, "e.webp.png", false}, {"c", false, "c.png", false},
        {"d.jpg", false, "d.jpg", true},
    };
    open(dir.filePath("old.png"));
    // A JPEG extension beats the chosen type and keeps its spelling, so a.JPEG stays a JPEG with
    // the PNG type selected. Otherwise the type decides and its extension is appended, not
    // swapped: b.bmp becomes b.bmp.jpg.
    for (const auto& t : cases) {
        answer = SaveChoice{dir.filePath(t.name), t.jpgType};
        // Save as asks each time, whereas Ctrl+S would stop asking once the document has a file it
        // can write.
        keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        settle();
        EXPECT_EQ(*lastSave().at("path").asString(), dir.filePath(t.written))
            << t.name.toStdString();
        EXPECT_EQ(*lastSave().at("jpg").asBool(), t.jpg) << t.name.toStdString();
    }
    // The first dialog, opened before any write had changed the document's file.
    EXPECT_EQ(dialogs[0].name, QStringLiteral("old.png"));
}

TEST_F(EditorTest, AFailedWriteKeepsFileAndDirty) {
    open(dir.filePath("old.png"));
    drag({100, 100}, {200, 150});
    host.answer("saveImage", false);
    for (const QKeySequence& seq :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}) {
        // Matters to the second shortcut, as Ctrl+S writes to old.png without asking. When the
        // write fails, the new name must not reach the document.
        answer = SaveChoice{dir.filePath("new.png"), false};
        toasts.clear();
        keys(seq);
        settle();
        EXPECT_EQ(doc->file, dir.filePath("old.png"));
        EXPECT_TRUE(editor->session().dirty());
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].message, QStringLiteral("Could not save"));
    }
    // A cancelled dialog does nothing at all.
    answer.reset();
    toasts.clear();
    keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    settle();
    // The host still answers with a failure, so silence shows that nothing was tried.
    EXPECT_TRUE(toasts.empty());
}

// Edits made while a save is under way are not in the file: the Save marker stays.
TEST_F(EditorTest, ASaveThatEndsAfterNewEditsLeavesDirty) {
    open(dir.filePath("old.png"));
    drag({100, 100}, {200, 150});
    // The host holds back its reply to saveImage until release(), which leaves the write
    // unfinished while the test goes on editing.
    host.held << "saveImage";
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    // Confirms that the write has begun. If the second stroke came first, it would be in the file
    // and the checks below would test nothing.
    ASSERT_EQ(host.count("saveImage"), 1);
    drag({100, 200}, {200, 250});
    host.release("saveImage");
    settle();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().message, QStringLiteral("Image saved"));
    // The finished write belongs to the step before the second stroke, so it does not clear the
    // flag for the current one.
    EXPECT_TRUE(editor->session().dirty());
    EXPECT_TRUE(editor->toolbar()->saveButton()->hasMarker());
}

// Commands given while an output runs wait for it, once per kind, instead of being dropped.
TEST_F(EditorTest, CommandsDuringAnOutputRunOnceItEnds) {
    open(dir.filePath("old.png"));
    drag({100, 100}, {200, 150});
    host.held << "saveImage";
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    // Four commands of two kinds are given while the first save is held. One copy and one save are
    // kept, in the order in which each kind was first asked for.
    for (int i = 0; i < 2; ++i) {
        keys(QKeySequence(Qt::CTRL | Qt::Key_C));
        keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    }
    settle();
    EXPECT_EQ(host.count("copyImage"), 0);
    EXPECT_EQ(host.count("saveImage"), 1);
    host.release("saveImage");
    settle();
    // The waiting commands run one after the other, so the test waits for the third toast and does
    // not rely on settle() alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 3; }));
    // The pattern keeps the calls whose names end in Image, so other requests to the host do not
    // disturb the order.
    EXPECT_EQ(host.methods().filter(QRegularExpression("Image$")),
              QStringList({"saveImage", "copyImage", "saveImage"}));
    QStringList shown;
    for (const Toast& t : toasts) shown << t.message;
    EXPECT_EQ(shown, QStringList({"Image saved", "Image copied", "Image saved"}));
}

// A picture opened from another format never gets PNG bytes under its name: Save asks where,
// offering the PNG type and the same name with .png.
TEST_F(EditorTest, SaveOnAPictureOfAnotherFormatGoesToSaveAs) {
    // The upper-case name shows that the extension is compared without regard to case.
    for (const char* name : {"photo.webp", "scan.BMP", "anim.gif"}) {
        open(dir.filePath(name));
        drag({100, 100}, {200, 150});
        // Calls pile up across open(), so they are cleared for the count of 1 below to mean this
        // picture.
        dialogs.clear();
        const QString png = dir.filePath(QFileInfo(name).completeBaseName() + ".png");
        answer = SaveChoice{png, false};
        keys(QKeySequence(Qt::CTRL | Qt::Key_S));
        settle();
        ASSERT_EQ(dialogs.size(), 1u) << name;
        EXPECT_EQ(dialogs[0].name, QFileInfo(png).fileName());
        EXPECT_EQ(*lastSave().at("path").asString(), png);
        EXPECT_EQ(*lastSave().at("jpg").asBool(), false);
        EXPECT_EQ(doc->file, png);
    }
}

// Saving over a capture keeps the gallery's reduced copy of the pixels just written, so the
// gallery does not read the full picture back; a file the gallery does not list gets none. The
// scripted host writes nothing: the file keeps its black pixels, the copy shows the white ones.
TEST_F(EditorTest, SavingACaptureKeepsTheGallerysReducedCopy) {
    // The library's folder is a path inside the temporary directory that nothing has created yet,
    // and QImage::save does not create folders.
    ASSERT_TRUE(QDir().mkpath(Library::instance().images()));
    const QString capture = QDir(Library::instance().images()).filePath("capture.png");
    const QString elsewhere = dir.filePath("elsewhere.png");
    QImage black(1200, 600, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(capture) && black.save(elsewhere));

    // The editor's picture is white and as large as the black one on disk, so the colour of the
    // reduced copy tells which pixels it was made from.
    open(capture, {1000, 700}, {1200, 600});
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    settle();
    // The reduced copy is made on the thread pool, so the lookup has to wait for it.
    QThreadPool::globalInstance()->waitForDone();
    const QImage kept = ThumbStore().find(QFileInfo(capture));
    ASSERT_EQ(kept.size(), QSize(thumbWidth, 230));
    // Sampled halfway down the copy, away from the borders. The test asks for more than 250, not
    // exactly 255, which leaves room for small losses in scaling or storing.
    EXPECT_GT(qGray(kept.pixel(230, 115)), 250);

    // Directly in the temporary directory, outside the library's folders, so the save succeeds but
    // keeps no reduced copy.
    answer = SaveChoice{elsewhere, false};
    keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    settle();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(*lastSave().at("path").asString(), elsewhere);
    EXPECT_TRUE(ThumbStore().find(QFileInfo(elsewhere)).isNull());
}

TEST_F(EditorTest, TintoraWithUnsavedChangesWritesAFreshPngAndStartsTheSibling) {
    const QString exe = dir.filePath("VELTO TINTORA/VELTO TINTORA");
    QDir().mkpath(QFileInfo(exe).path());
    // An empty file with execute permission is enough to be found: the injected launcher records
    // the call and runs nothing.
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    open(dir.filePath("old.png"));
    drag({100, 100}, {200, 150});
    editor->toolbar()->tintoraButton()->click();
    settle();
    const QString written = *lastSave().at("path").asString();
    // Unsaved changes go to a new PNG in the library, not over the picture that was opened. The
    // document then moves to that new file.
    EXPECT_NE(written, dir.filePath("old.png"));
    EXPECT_TRUE(written.startsWith(Library::instance().images()));
    EXPECT_TRUE(written.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(*lastSave().at("jpg").asBool(), false);
    EXPECT_EQ(doc->file, written);
    EXPECT_FALSE(editor->session().dirty());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], QStringList({exe, written}));

    // Saved and clean: the sibling gets the same file, nothing is written again.
    editor->toolbar()->tintoraButton()->click();
    settle();
    // Still one write after two clicks: with no new edits the sibling is given the file already on
    // disk.
    EXPECT_EQ(host.count("saveImage"), 1);
    EXPECT_EQ(launched.back(), QStringList({exe, written}));
}

TEST_F(EditorTest, TintoraMissingSaysSoAndOffersTheStoreOnlyWithAnId) {
    // No program is created for this test, so the search fails. The document has a file and no
    // changes, so there is nothing to write first.
    open(dir.filePath("old.png"));
    editor->toolbar()->tintoraButton()->click();
    settle();
    EXPECT_EQ(host.count("saveImage"), 0);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(toasts.back().message, QStringLiteral("VELTO TINTORA is not installed"));

    // With an id set, the same click starts the store instead. The launch list holds one entry
    // afterwards, as the first click launched nothing.
    editor->output().setTintoraStoreId(QStringLiteral("9ABC"));
    editor->toolbar()->tintoraButton()->click();
    settle();
    EXPECT_EQ(toasts.back().message,
              QStringLiteral("VELTO TINTORA is not installed: opening the Microsoft Store"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_TRUE(launched[0].last().endsWith(QStringLiteral("9ABC")));
}

TEST_F(EditorTest, TintoraStopsWhenItsWriteFails) {
    // No file yet, so the picture must be written before it can be handed over. No program exists
    // here either, yet the message is about the write: it comes before the search for the program.
    open();
    host.answer("saveImage", false);
    editor->toolbar()->tintoraButton()->click();
    settle();
    EXPECT_FALSE(doc->file);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(toasts.back().message, QStringLiteral("Could not save"));
}

TEST_F(EditorTest, CommandsAreIconsBelow1380AndLabelledAbove) {
    // Set before open(), because the fixture's constructor has chosen English.
    Settings::instance().update({.lang = "fr"});
    open(std::nullopt, {1280, 700});
    EXPECT_TRUE(editor->toolbar()->copyButton()->isCompact());
    open(std::nullopt, {1380, 700});
    // Taken after the second open(), as the toolbar belongs to the editor and the first one is
    // gone.
    EditorToolbar& bar = *editor->toolbar();
    EXPECT_FALSE(bar.copyButton()->isCompact());
    EXPECT_EQ(QStringList({bar.copyButton()->label(), bar.saveButton()->label(),
                           bar.saveAsButton()->label(), bar.tintoraButton()->label()}),
              QStringList({"Copier", "Enregistrer", "Enregistrer sous", "TINTORA"}));
    // Language changes in place.
    Settings::instance().update({.lang = "en"});
    // The same toolbar object has to show the new text, without the editor being opened again.
    EXPECT_EQ(bar.saveAsButton()->label(), QStringLiteral("Save as"));
}

// The French texts of the menu, the toasts and the toolbar's tooltips.
TEST_F(EditorTest, FrenchMenuToastsAndTooltips) {
    Settings::instance().update({.lang = "fr"});
    open(dir.filePath("a.png"));
    drag({100, 100}, {200, 150});
    QStringList items;
    // Notes the texts and returns an empty key, which chooses nothing, so the menu can be read
    // without running a command.
    editor->setMenuRunner([&](QMenu& menu, QPoint) {
        for (QAction* a : menu.actions()) items << a->text();
        return QString();
    });
    QTest::mouseClick(&canvas(), Qt::RightButton, {}, view({10, 10}));
    EXPECT_EQ(items, QStringList({"Enregistrer sous…", "Enregistrer (Ctrl+S)", "Copier (Ctrl+C)",
                                  "Copier le texte (Ctrl+Maj+C)", "Afficher dans le dossier",
                                  "Ouvrir dans VELTO TINTORA", "Annuler (Ctrl+Z)"}));

    // One round that succeeds and one that fails, with a settle() after each command, so the four
    // toasts arrive in a known order. The document has a PNG name, so saving does not ask.
    for (const bool ok : {true, false}) {
        host.answer("copyImage", ok);
        host.answer("saveImage", ok);
        keys(QKeySequence(Qt::CTRL | Qt::Key_C));
        settle();
        keys(QKeySequence(Qt::CTRL | Qt::Key_S));
        settle();
    }
    QStringList shown;
    for (const Toast& t : toasts) shown << t.message;
    EXPECT_EQ(shown, QStringList({"Image copiée", "Image enregistrée", "Copie impossible",
                                  "Enregistrement impossible"}));

    EditorToolbar& bar = *editor->toolbar();
    QStringList tips;
    // Read in button order, so this also pins down the positions the other tests pass to
    // toolButton().
    for (int i = 0; i < 8; ++i) tips << bar.toolButton(i)->toolTip();
    for (int i = 0; i < 3; ++i) tips << bar.widthButton(i)->toolTip();
    tips << bar.undoButton()->toolTip() << bar.redoButton()->toolTip();
    EXPECT_EQ(tips, QStringList({"Crayon", "Surligneur", "Flèche", "Rectangle", "Masquer", "Étapes",
                                 "Texte", "Recadrer", "Fin", "Moyen", "Épais", "Annuler (Ctrl+Z)",
                                 "Rétablir (Ctrl+Y)"}));
}

TEST_F(EditorTest, ShowInFolderFromTheMenuOpensTheFilesFolder) {
    open(dir.filePath("a.png"));
    editor->setMenuRunner([](QMenu&, QPoint) { return QStringLiteral("folder"); });
    QTest::mouseClick(&canvas(), Qt::RightButton, {}, view({10, 10}));
    // Without a file manager on the session bus, the folder goes to xdg-open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched.empty(); }, 5000));
    // The folder is passed and not the file, which was never written. The wait above is long
    // because the attempt over the bus comes first.
    EXPECT_EQ(launched.back(), QStringList({"xdg-open", dir.path()}));
}

TEST_F(EditorTest, AClickOnTheCropButtonCutsThePicture) {
    open();
    editor->toolbar()->toolButton(7)->click();
    drag({50, 50}, {150, 120});
    ActionButton* crop = editor->toolbar()->cropButton();
    ASSERT_TRUE(crop->isVisible());
    // The button must give the same result as Enter: the picture is cut to 100 by 70, the pen
    // comes back and the button hides with the crop tool gone.
    QTest::mouseClick(crop, Qt::LeftButton);
    EXPECT_EQ(editor->session().current().image.size(), QSize(100, 70));
    EXPECT_TRUE(crop->isHidden());
    EXPECT_EQ(editor->session().tool(), Tool::pen);
}

TEST_F(EditorTest, NarrowWindowWrapsTheToolbarInsteadOfCuttingButtons) {
    open(std::nullopt, {560, 600});
    EditorToolbar& bar = *editor->toolbar();
    // Taller than one row means that the buttons have wrapped.
    EXPECT_GT(bar.height(), EditorToolbar::rowHeight);
    for (QWidget* b : bar.findChildren<QAbstractButton*>()) {
        // Hidden buttons, such as crop without its tool, take no part in the layout, so their
        // geometry says nothing.
        if (b->isHidden()) continue;
        // geometry() is in the parent's coordinates, so the comparison holds for buttons placed
        // directly on the bar.
        EXPECT_TRUE(bar.rect().contains(b->geometry())) << b->toolTip().toStdString();
    }
}

}  // namespace
}  // namespace velto
