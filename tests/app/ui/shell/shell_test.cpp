// The shell on the offscreen platform: its page by stage, Ctrl+N, and the toasts.
#include "ui/shell/shell.h"

#include "capture_app.h"
#include "main.h"
#include "native.h"

#include "ui/editor/action_button.h"
#include "ui/editor/editor.h"
#include "ui/editor/editor_output.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/title_bar/title_bar.h"

#include "flows/detached_flow.h"
#include "services/library.h"
#include "services/shell_open.h"
#include "settings/settings.h"
#include "support/wait_for.h"
#include "tests/app/flows/controller_host.h"
#include "ui/home/thumb.h"
#include "ui/overlay/select_overlay.h"
#include "ui/shell/toast_strip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// Stands in for the overlay page: reports its first frame like the real one.
QWidget* standInSelectPage(CaptureController& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("selectPage"));
    page->setFocusPolicy(Qt::StrongFocus);
    QMetaObject::invokeMethod(
        page, [&c] { c.overlayPainted(); }, Qt::QueuedConnection);
    return page;
}

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        Settings::instance().update({.lang = "en",
                                     .mode = ShotMode::rect,
                                     .delay = 0,
                                     .videoFull = false,
                                     .autoCopy = false,
                                     .autoSave = false});
        Library::instance().setFolders({folders.filePath("Pictures"), folders.filePath("Videos")});
        host.answer("capture", test::shotReply(0, 0, 320, 200));
        host.answer("cursorMonitor", test::monitorReply(0, 0, 1920, 1080));
        // Outside the editor, so that a focus outside the page can be tried.
        auto* column = new QVBoxLayout(&window);
        column->addWidget(outside);
        column->addWidget(shell);
        window.resize(900, 600);
    }
    ~ShellTest() override {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.busy() && !c.stopping(); }));
    }

    void showWindow() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void ctrlN(Qt::KeyboardModifiers modifiers = Qt::ControlModifier, bool repeat = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::simulateEvent(target, true, Qt::Key_N, modifiers, QString(), repeat);
        QTest::simulateEvent(target, false, Qt::Key_N, modifiers, QString(), false);
        QTest::qWait(20);
    }
    bool focusInPage() const {
        const QWidget* f = QApplication::focusWidget();
        return f && shell->page() && (f == shell->page() || shell->page()->isAncestorOf(f));
    }
    QString title() const { return shell->findChild<TitleBar*>()->title(); }
    QAbstractButton* homeChip() const { return shell->findChild<QAbstractButton*>("home"); }
    QString toastText() const {
        QWidget* toast = shell->toasts().current();
        return toast ? toast->findChild<QLabel*>()->text() : QString();
    }

    test::ControllerHost host;
    test::SleepLog sleeps;
    QTemporaryDir folders;
    // A page that never reports its first frame would hold the selection up for 10 s.
    CaptureController c{ControllerOptions{.sleep = sleeps.sleeper(), .overlayWait = 10s}};
    QWidget window;
    QLineEdit* outside = new QLineEdit;
    Shell* shell = new Shell(c, nullptr, standInSelectPage);
};

TEST_F(ShellTest, CtrlNOnTheHomePageStartsAScreenshotWithoutAClick) {
    showWindow();
    ASSERT_TRUE(focusInPage()) << "the home page takes the focus";
    ctrlN();
    EXPECT_EQ(host.methods().value(0), "hide");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.stage() == Stage::select && !c.busy(); }));
    EXPECT_EQ(shell->page()->objectName(), "selectPage");
}

// The host hides the window before the screen is grabbed, and a hidden window is never painted:
// the overlay must still report its first frame so that the window covers the monitor.
TEST_F(ShellTest, TheOverlayOverTheHiddenWindowConfirmsTheWholeMonitorIntoTheEditor) {
    delete shell;
    shell = new Shell(c, &window);
    window.layout()->addWidget(shell);
    outside->hide();
    window.layout()->setContentsMargins(0, 0, 0, 0);
    // Like the main window, whose minimum size the host sets and lifts itself: the column's
    // minimum must not hold the covering window wider than the monitor.
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    QObject::connect(&host, &test::ControllerHost::called, &window, [&](const QString& m) {
        if (m == "hide") window.hide();
        if (m != "cover") return;
        const channel::Map& area = *host.last("cover").argument.asMap();
        window.resize(int(*area.at("w").asInteger()), int(*area.at("h").asInteger()));
        window.show();
    });
    showWindow();
    runDetached(c.newImage(), "screenshot");
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.count("cover") == 1; }, 3000));
    auto* overlay = shell->page()->findChild<SelectOverlay*>();
    ASSERT_TRUE(overlay);
    QTest::keyClick(overlay, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.count("uncover") == 1; }));
    EXPECT_EQ(c.stage(), Stage::editor);
    EXPECT_EQ(c.doc()->image.size(), QSize(320, 200));
    EXPECT_TRUE(qobject_cast<Editor*>(shell->page()));
    EXPECT_EQ(host.methods(), QStringList({"hide", "capture", "cover", "uncover"}));
}

TEST_F(ShellTest, CtrlNNeedsControlAloneAndTheFocusInThePage) {
    showWindow();
    for (Qt::KeyboardModifiers m :
         {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier,
          Qt::ControlModifier | Qt::MetaModifier, Qt::KeyboardModifiers(Qt::NoModifier)}) {
        ctrlN(m);
    }
    outside->setFocus();
    ctrlN();
    EXPECT_TRUE(host.calls.empty());
    QWidget* inner = shell->page()->findChild<QAbstractButton*>();
    ASSERT_TRUE(inner);
    inner->setFocusPolicy(Qt::StrongFocus);
    inner->setFocus();
    ctrlN(Qt::ControlModifier, true);
    EXPECT_EQ(host.methods().value(0), "hide") << "a repeat counts";
}

TEST_F(ShellTest, CtrlNDoesNothingOverTheOverlayOrWhileRecording) {
    showWindow();
    test::waitFor(c.newImage());
    ASSERT_EQ(c.stage(), Stage::select);
    shell->page()->setFocus();
    host.calls.clear();
    ctrlN();
    EXPECT_TRUE(host.calls.empty());
    test::waitFor(c.cancelSelect());

    Settings::instance().update({.videoFull = true});
    test::waitFor(c.newVideo());
    ASSERT_EQ(c.stage(), Stage::recording);
    EXPECT_EQ(shell->page()->objectName(), "recordBar");
    // The recorder has asked where its pictures come from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.methods().contains("castStart"); }, 5000));
    shell->page()->setFocus();
    host.calls.clear();
    ctrlN();
    EXPECT_TRUE(host.calls.empty());
    test::waitFor(c.stopVideo());
}

TEST_F(ShellTest, TheEditorIsTitledByItsFileAndKeyedByItsDocument) {
    Settings::instance().update({.mode = ShotMode::full});
    showWindow();
    const QString file = folders.filePath("Plage.png");
    QImage(64, 48, QImage::Format_RGB32).save(file);
    test::waitFor(c.openImage(file));
    QWidget* first = shell->page();
    first->setProperty("first", true);
    EXPECT_EQ(title(), "Plage.png");
    EXPECT_TRUE(focusInPage()) << "Ctrl+N works in the editor without a click";
    emit c.changed();
    EXPECT_EQ(shell->page(), first) << "same document, same page";
    test::waitFor(c.newImage());
    EXPECT_FALSE(shell->page()->property("first").isValid()) << "a new document, a new page";
    EXPECT_EQ(title(), "Capture");
    homeChip()->click();
    EXPECT_EQ(c.stage(), Stage::home);
    EXPECT_EQ(title(), "");
    EXPECT_FALSE(homeChip()->isVisibleTo(shell));
}

TEST_F(ShellTest, ANewToastReplacesTheShownOne) {
    showWindow();
    c.toast("first");
    c.toast("second");
    QTest::qWait(20);
    EXPECT_EQ(toastText(), "second");
    EXPECT_EQ(shell->findChildren<QFrame*>("toast").size(), 1);
    EXPECT_EQ(shell->toasts().current()->width(), ToastStrip::width);
    EXPECT_TRUE(shell->toasts().current()->isVisible());
}

TEST_F(ShellTest, ToastsWithoutPathGoAwayThoseWithAPathWaitForTheirAction) {
    std::vector<QStringList> launched;
    const ProgramLauncher previous =
        setProgramLauncher([&](const QString& program, const QStringList& args) {
            launched.push_back(QStringList{program} + args);
            return true;
        });
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    shell->toasts().setTimeout(60ms);
    showWindow();
    c.toast("Screenshot copied");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText() == "Screenshot copied"; }));
    EXPECT_FALSE(shell->toasts().current()->findChild<QPushButton*>("toastAction"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell->toasts().current(); }, 2000));

    // Four times the longest short text stays four times as long.
    c.toast(QString(240, u'a'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->toasts().current(); }));
    QTest::qWait(150);
    EXPECT_TRUE(shell->toasts().current()) << "a long text is given time to be read";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell->toasts().current(); }, 2000));

    Settings::instance().update({.lang = "fr"});
    const QString file = folders.filePath("Capture.png");
    c.toast("Capture enregistrée", file);
    QTest::qWait(200);
    ASSERT_EQ(toastText(), "Capture enregistrée") << "no timeout with an action";
    auto* show = shell->toasts().current()->findChild<QPushButton*>("toastAction");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->text(), "Afficher");
    show->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell->toasts().current(); }, 2000));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], QStringList({"xdg-open", folders.path()}));
    setProgramLauncher(previous);
}

// A toast of the start-up, published before the window was first shown, is shown then.
TEST_F(ShellTest, AToastPublishedBeforeTheWindowIsShownWaitsForIt) {
    shell->toasts().setTimeout(60ms);
    c.toast("early");
    QTest::qWait(120);
    showWindow();
    ASSERT_EQ(toastText(), "early");
    EXPECT_TRUE(shell->toasts().current()->isVisible()) << "its time counts from now";
}

// Toasts belong to the home page and the editor: over the overlay they would take the mouse,
// and over the record bar they would cover its stop button.
TEST_F(ShellTest, ToastsStayOutOfSightOverTheOverlayAndTheRecordBar) {
    showWindow();
    c.toast("Capture enregistrée", folders.filePath("a.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText() == "Capture enregistrée"; }));
    QWidget* toast = shell->toasts().current();

    test::waitFor(c.newImage());
    ASSERT_EQ(c.stage(), Stage::select);
    EXPECT_FALSE(toast->isVisible());
    test::waitFor(c.cancelSelect());
    EXPECT_TRUE(toast->isVisible()) << "the toast that waits for its action comes back";

    Settings::instance().update({.videoFull = true});
    test::waitFor(c.newVideo());
    ASSERT_EQ(c.stage(), Stage::recording);
    EXPECT_FALSE(toast->isVisible());
    c.toast("Enregistrement impossible");
    QTest::qWait(20);
    EXPECT_FALSE(shell->toasts().current()->isVisible()) << "published during the recording";
    test::waitFor(c.stopVideo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.stage() == Stage::home; }));
    EXPECT_EQ(toastText(), "Enregistrement impossible");
    EXPECT_TRUE(shell->toasts().current()->isVisible());
}

// Pages keep what they hold while the settings change and while the document's file changes.
TEST_F(ShellTest, PagesKeepTheirStateUntilWhatTheyShowChanges) {
    showWindow();
    const QString file = folders.filePath("Plage.png");
    QImage(64, 48, QImage::Format_RGB32).save(file);
    test::waitFor(c.openImage(file));
    QPointer<QWidget> editor = shell->page();
    for (const SettingsChange& change :
         {SettingsChange{.lang = "fr"}, SettingsChange{.accent = "teal"},
          SettingsChange{.dark = false}, SettingsChange{.sidebar = false}}) {
        Settings::instance().update(change);
        QTest::qWait(10);
        EXPECT_EQ(shell->page(), editor.data());
    }
    EXPECT_EQ(homeChip()->toolTip(), "Accueil") << "retranslated";

    c.setDocFile(folders.filePath("Plage 2.png"));
    EXPECT_EQ(shell->page(), editor.data());
    EXPECT_EQ(title(), "Plage 2.png") << "the title follows the document's file";
}

// A capture cancelled over the editor, or a recording, comes back to the same editor with its
// history, tool and style, the open text entry committed; only a new document gets a fresh one.
TEST_F(ShellTest, TheEditorsWorkOutlivesACancelledCaptureAndARecording) {
    showWindow();
    const QString file = folders.filePath("Plage.png");
    QImage(64, 48, QImage::Format_RGB32).save(file);
    test::waitFor(c.openImage(file));
    QPointer<Editor> editor = qobject_cast<Editor*>(shell->page());
    ASSERT_TRUE(editor);
    editor::EditorSession& s = editor->session();
    s.selectColor(editor::palette[2]);
    s.selectWidth(2);
    s.selectTool(editor::Tool::arrow);
    s.down({5, 5});
    s.move({40, 30});
    s.up();
    s.selectTool(editor::Tool::text);
    s.tap({10, 40});
    s.setText(QStringLiteral("note"));

    Settings::instance().update({.mode = ShotMode::rect});
    test::waitFor(c.newImage());
    ASSERT_EQ(c.stage(), Stage::select);
    test::waitFor(c.cancelSelect());
    ASSERT_EQ(c.stage(), Stage::editor);
    ASSERT_EQ(shell->page(), editor.data()) << "back from the overlay, the same editor";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(s.current().annots.size(), 2u) << "the arrow and the committed label";
    EXPECT_FALSE(s.textAt());
    EXPECT_EQ(s.tool(), editor::Tool::text);
    EXPECT_EQ(s.color(), editor::palette[2]);
    EXPECT_EQ(s.widthIndex(), 2);
    EXPECT_TRUE(s.dirty());

    Settings::instance().update({.videoFull = true});
    test::waitFor(c.newVideo());
    ASSERT_EQ(c.stage(), Stage::recording);
    test::waitFor(c.stopVideo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.stage() == Stage::editor; }));
    ASSERT_EQ(shell->page(), editor.data()) << "back from the recording, the same editor";
    s.undo();
    EXPECT_EQ(s.current().annots.size(), 1u) << "Undo still knows the steps";

    Settings::instance().update({.mode = ShotMode::full});
    test::waitFor(c.newImage());
    ASSERT_EQ(c.stage(), Stage::editor);
    EXPECT_NE(shell->page(), editor.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }))
        << "a new document gets a fresh editor and the old one goes";
}

// A save still under way when a new document replaces its editor finishes its work on its own
// document: the file is adopted and the toast shown; the page goes only then.
TEST_F(ShellTest, AWriteUnderWayWhenItsPageIsReplacedFinishesItsBookkeeping) {
    showWindow();
    const QString file = folders.filePath("Plage.png");
    QImage(64, 48, QImage::Format_RGB32).save(file);
    test::waitFor(c.openImage(file));
    const std::shared_ptr<EditorDoc> doc = c.doc();
    QPointer<Editor> editor = qobject_cast<Editor*>(shell->page());
    ASSERT_TRUE(editor);
    editor->setSaveDialog([&](QWidget*, const QString&, const QString&) {
        return editor::SaveChoice{folders.filePath("Copie"), false};
    });
    host.held << "saveImage";
    runDetached(editor->output().saveAs(), "save as");
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.count("saveImage") == 1; }));

    Settings::instance().update({.mode = ShotMode::full});
    test::waitFor(c.newImage());
    ASSERT_NE(c.doc(), doc);
    ASSERT_NE(shell->page(), editor.data());
    QTest::qWait(20);
    EXPECT_FALSE(editor.isNull()) << "the page waits for its write";
    host.answer("saveImage", true);
    host.release("saveImage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(doc->file, folders.filePath("Copie.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastText() == "Image saved"; }));
}

// The editor's toolbar in the window beside the side bar, in both languages: every button inside
// the bar and clear of the others, the commands as icons only below 1380 units.
TEST_F(ShellTest, TheEditorToolbarFitsBesideTheSideBar) {
    outside->hide();
    const QString file = folders.filePath("Plage.png");
    QImage(64, 48, QImage::Format_RGB32).save(file);
    showWindow();
    test::waitFor(c.openImage(file));
    auto* bar = shell->findChild<editor::EditorToolbar*>();
    ASSERT_TRUE(bar);
    for (const char* lang : {"fr", "en"})
        for (const int width : {1180, 1380}) {
            Settings::instance().update({.lang = QString::fromLatin1(lang), .sidebar = true});
            window.resize(width, 800);
            QTest::qWait(20);
            const std::string where = std::string(lang) + " " + std::to_string(width);
            EXPECT_LT(bar->width(), width) << where << ": the side bar takes its room";
            EXPECT_EQ(bar->copyButton()->isCompact(), width < 1380) << where;
            std::vector<QRect> taken;
            for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
                if (b->isHidden()) continue;
                EXPECT_TRUE(bar->rect().contains(b->geometry()))
                    << where << " " << b->toolTip().toStdString();
                for (const QRect& other : taken)
                    EXPECT_FALSE(other.intersects(b->geometry()))
                        << where << " " << b->toolTip().toStdString();
                taken.push_back(b->geometry());
            }
        }
}

// A hotkey while a dialog of a page runs its own event loop: the dialog goes, and the overlay
// that follows is not blocked by it.
TEST_F(ShellTest, AHotkeyClosesAnOpenDialogBeforeTheOverlay) {
    showWindow();
    QPointer<QDialog> dialog = new QDialog(shell->page());
    int result = -1;
    bool pressedOverTheDialog = false;
    // exec() runs its own event loop on top of the test's: the press happens inside it.
    QTimer::singleShot(0, shell, [&] {
        QTimer::singleShot(50, shell, [&] {
            pressedOverTheDialog = QApplication::activeModalWidget() == dialog;
            host.press(1);
        });
        result = dialog->exec();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.stage() == Stage::select && !c.busy(); }));
    EXPECT_TRUE(pressedOverTheDialog);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(QApplication::activeModalWidget());
    QWidget* overlay = shell->page();
    EXPECT_EQ(overlay->objectName(), "selectPage");
    overlay->setFocus();
    QTest::keyClick(overlay, Qt::Key_Escape);  // reaches the page: nothing modal in between
    test::waitFor(c.cancelSelect());
    EXPECT_EQ(c.stage(), Stage::home);
}

// Fault mended: a picture opened from outside while a tile's menu or delete dialog runs its own
// event loop replaces the home page: the menu or dialog goes first, and the tile deleted under
// it is not touched afterwards (nothing deleted either).
TEST_F(ShellTest, APageChangeDismissesTheMenuOrDialogOfATile) {
    showWindow();
    const QString capture = folders.filePath("Pictures/shot.png");
    QDir().mkpath(folders.filePath("Pictures"));
    QImage(64, 48, QImage::Format_RGB32).save(capture);
    const QString opened = folders.filePath("opened.png");
    QImage(64, 48, QImage::Format_RGB32).save(opened);
    for (const bool viaDialog : {false, true}) {
        SCOPED_TRACE(viaDialog ? "delete dialog" : "menu");
        c.goHome();
        test::waitFor(Library::instance().refresh());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell->page()->findChild<home::Thumb*>(); }));
        QPointer<home::Thumb> tile = shell->page()->findChild<home::Thumb*>();
        bool wasOpen = false, leftOpen = true;
        QTimer::singleShot(50, shell, [&] {
            wasOpen = QApplication::activePopupWidget() || QApplication::activeModalWidget();
            host.launch(channel::Map{{"action", "open"}, {"file", opened}});
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.stage() == Stage::editor; }));
            leftOpen = QApplication::activePopupWidget() || QApplication::activeModalWidget();
            // So that the test ends even when nothing closed them.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        if (viaDialog) {
            tile->choose("delete");
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    tile->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(tile, &event);
        }
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(leftOpen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tile.isNull(); }));
        EXPECT_TRUE(QFileInfo::exists(capture));
        EXPECT_EQ(c.stage(), Stage::editor);
    }
}

// A start-up step that fails (the capture library's folders, the hotkeys) ends the start with
// its error and leaves the window hidden, for the program to say why and exit.
TEST(StartUpTest, AFailingStepEndsTheStartWithTheWindowHidden) {
    QTemporaryDir folders;
    for (const char* failing : {"folders", "hotkeys"}) {
        SCOPED_TRACE(failing);
        test::ControllerHost host;
        host.answer("folders", channel::Map{{"pictures", folders.filePath("Pictures")},
                                            {"videos", folders.filePath("Videos")}});
        host.fail(failing);
        QWidget window;
        new QVBoxLayout(&window);
        EXPECT_THROW(test::waitFor(velto::runApp({host.appChannel(), window})), NativeError);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.methods().contains(failing));
        Library::instance().setWatching(false);
    }
}

TEST(CaptureAppTest, OnlyADarkModeChangeCrossFades) {
    Settings::instance().update({.lang = "en", .dark = true});
    test::ControllerHost host;
    CaptureController c;
    CaptureApp app(c);
    app.resize(800, 500);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    const auto fades = [&] { return app.findChildren<QLabel*>("crossFade").size(); };
    Settings::instance().update({.lang = "fr"});
    Settings::instance().update({.accent = "teal"});
    EXPECT_EQ(fades(), 0);
    Settings::instance().update({.dark = false});
    EXPECT_EQ(fades(), 1);
    auto* cover = app.findChild<QLabel*>("crossFade");
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks go through";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fades() == 0; }, 2000));
}

}  // namespace
}  // namespace velto
