// The title bar and the settings dialog on the offscreen platform: texts follow the language
// from either place, the accent picker, the Home chip and the caption buttons.
#include "ui/title_bar/title_bar.h"

#include "app/ui/ui_test_settings.h"
#include "ui/title_bar/accent_menu.h"
#include "ui/title_bar/accent_swatches.h"
#include "ui/title_bar/settings_dialog.h"
#include "ui/title_bar/toggle_switch.h"
#include "ui/title_bar/window_buttons.h"
#include "ui/widgets/chip.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Shows a title bar at the top of a plain window wide enough for its chips, button and captions.
// The window is declared before the bar, whose initialiser takes it as parent, and it owns the
// bar.
class TitleBarTest : public ::testing::Test {
protected:
    TitleBarTest() {
        // Settings are shared by the whole process, so values left by an earlier test are
        // overwritten here. The French texts and the dark start that the tests expect rest on this
        // line.
        test::isolatedSettings().update({.lang = "fr", .accent = "caramel", .dark = true});
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addStretch(1);
        window.resize(1180, 200);
        window.show();
    }
    // Finds a chip by its object name and gives null if there is none; callers use the result
    // unchecked, so a renamed chip crashes the test.
    Chip* chip(const char* name) const { return bar->findChild<Chip*>(QString::fromLatin1(name)); }
    QPushButton* newButton() const { return bar->findChild<QPushButton*>(QStringLiteral("new")); }

    QWidget window;
    TitleBar* bar = new TitleBar(&window);
};

// Every text the user can read in the bar and the dialog, in order.
QStringList texts(const TitleBar& bar, const SettingsDialog& dialog) {
    // The order matters: the language test compares two of these lists position by position. It
    // holds as long as no widget is added or removed between the two calls.
    QStringList out;
    for (const Chip* c : bar.findChildren<Chip*>()) out << c->toolTip();
    const auto* fresh = bar.findChild<QPushButton*>(QStringLiteral("new"));
    out << fresh->text() << fresh->toolTip();
    const WindowButtons& w = *bar.windowButtons();
    for (const Caption* c : {w.minimizeButton(), w.maximizeButton(), w.closeButton()})
        out << c->label();
    out << dialog.windowTitle();
    for (const QLabel* l : dialog.findChildren<QLabel*>()) out << l->text();
    for (const ToggleSwitch* b : dialog.findChildren<ToggleSwitch*>()) out << b->text();
    return out;
}

TEST_F(TitleBarTest, LanguageFromTheFlagsOrTheDialogChangesEveryTextAtOnce) {
    SettingsDialog dialog(&window);
    dialog.show();
    // The reference for the steps below, taken while everything is still French.
    const QStringList french = texts(*bar, dialog);
    EXPECT_TRUE(french.contains("Couleur du logiciel"));
    EXPECT_TRUE(french.contains("Nouvelle capture (Ctrl+N)"));
    EXPECT_TRUE(french.contains("Agrandir"));
    EXPECT_TRUE(dialog.frenchButton()->isChecked());

    // One way to switch the language, with a name for failure messages and the language expected
    // afterwards.
    struct Step {
        const char* how;
        std::function<void()> act;
        bool english;
    };
    // The languages alternate, starting from French, so each step is a real change. Between them
    // the four steps reach each language once from its flag and once from the dialog.
    const Step steps[] = {
        {"english flag", [&] { QTest::mouseClick(chip("en"), Qt::LeftButton); }, true},
        {"french in the dialog", [&] { QTest::mouseClick(dialog.frenchButton(), Qt::LeftButton); },
         false},
        {"english in the dialog",
         [&] { QTest::mouseClick(dialog.englishButton(), Qt::LeftButton); }, true},
        {"french flag", [&] { QTest::mouseClick(chip("fr"), Qt::LeftButton); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        const QStringList now = texts(*bar, dialog);
        EXPECT_EQ(Settings::instance().lang(), step.english ? "en" : "fr");
        EXPECT_EQ(dialog.englishButton()->isChecked(), step.english);
        EXPECT_EQ(dialog.frenchButton()->isChecked(), !step.english);
        EXPECT_EQ(chip("en")->isSelected(), step.english);
        EXPECT_EQ(chip("fr")->isSelected(), !step.english);
        // Back in French the whole list must equal the first one, so a single text left in English
        // fails here.
        if (!step.english) {
            EXPECT_EQ(now, french);
            continue;
        }
        // Only the language names read the same in both languages.
        ASSERT_EQ(now.size(), french.size());
        // The size check above ends the test on a mismatch, which keeps french[i] within range.
        for (int i = 0; i < now.size(); ++i) {
            if (now[i] != "Français" && now[i] != "English") {
                EXPECT_NE(now[i], french[i]) << now[i].toStdString();
            }
        }
        EXPECT_TRUE(now.contains("App color"));
        EXPECT_TRUE(now.contains("New capture (Ctrl+N)"));
        EXPECT_TRUE(now.contains("Maximize"));
        EXPECT_TRUE(now.contains("Settings"));
    }
}

TEST_F(TitleBarTest, DialogSwitchesApplyAtOnceAndFollowChangesMadeElsewhere) {
    // Opposite values, so that two switches wired to each other's setting would show up in the
    // checks below.
    Settings::instance().update({.autoCopy = true, .autoSave = false});
    SettingsDialog dialog(&window);
    auto* copy = dialog.findChild<ToggleSwitch*>("autoCopy");
    auto* save = dialog.findChild<ToggleSwitch*>("autoSave");
    EXPECT_TRUE(copy->isChecked());
    EXPECT_FALSE(save->isChecked());
    copy->click();
    save->click();
    EXPECT_FALSE(Settings::instance().autoCopy());
    EXPECT_TRUE(Settings::instance().autoSave());
    // Changed in the settings and not by a click: the open dialog has to follow.
    Settings::instance().update({.autoCopy = true});
    EXPECT_TRUE(copy->isChecked());
    EXPECT_EQ(dialog.width(), SettingsDialog::fixedWidth);
}

// Near-white pixels inside a swatch: the check mark (no palette colour, lit or not, is that light).
int whitePixels(const QImage& picture, const QRect& box) {
    // Both loops include the last row and column, because bottom() and right() of a QRect still
    // lie inside it: a box with top 0 and height 10 has bottom 9. A pixel counts only if all three
    // channels exceed 240, so 250, 250, 200 doesn't.
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 240 && c.blue() > 240) ++count;
        }
    return count;
}

TEST_F(TitleBarTest, TheCurrentAccentCarriesTheCheckAndAPressPicksAnotherWithTheMenuOpen) {
    Settings::instance().update({.dark = false});  // the ring is then dark: only the check is white
    QTest::mouseClick(chip("accent"), Qt::LeftButton);
    AccentMenu* menu = bar->accentMenu();
    ASSERT_TRUE(menu->isVisible());
    AccentSwatches* swatches = menu->swatches();
    // Swatch 4 starts the second row, under swatch 0, with a gap of 8 px. The 1 is there because
    // bottom() is the last row inside: a swatch of height 24 at top 0 has bottom 23, so the next
    // one starts at 32.
    EXPECT_EQ(swatches->swatchRect(4).top(), swatches->swatchRect(0).bottom() + 1 + 8);

    // One swatch from each of the first two rows. The second round also proves that the check
    // leaves the swatch picked before.
    for (const int current : {0, 5}) {
        SCOPED_TRACE(current);
        QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->swatchRect(current).center());
        EXPECT_EQ(Settings::instance().accent(), accentColors[current].name);
        EXPECT_TRUE(menu->isVisible());
        const QImage picture = swatches->grab().toImage();
        // The current swatch needs more than 20 near-white pixels, so a few stray ones don't pass
        // for a check mark; the others may not have a single one.
        for (int i = 0; i < int(accentColors.size()); ++i) {
            if (i == current)
                EXPECT_GT(whitePixels(picture, swatches->swatchRect(i)), 20) << i;
            else
                EXPECT_EQ(whitePixels(picture, swatches->swatchRect(i)), 0) << i;
        }
    }
    // mouseClick delivers the press straight to the chip, so this covers the chip's own toggling,
    // not how a real popup handles a press outside it.
    QTest::mouseClick(chip("accent"), Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(TitleBarTest, ThemeChipInvertsDarkAndShowsTheOtherMode) {
    // The tooltip names the mode a press leads to, not the current one: the fixture starts dark,
    // so it offers the light mode.
    EXPECT_EQ(chip("theme")->toolTip(), "Mode clair");
    QTest::mouseClick(chip("theme"), Qt::LeftButton);
    EXPECT_FALSE(Settings::instance().dark());
    EXPECT_EQ(chip("theme")->toolTip(), "Mode sombre");
    QTest::mouseClick(chip("theme"), Qt::LeftButton);
    EXPECT_TRUE(Settings::instance().dark());
}

TEST_F(TitleBarTest, HomeChipOnlyWithAHomeActionAndEachCommandReachesTheShell) {
    EXPECT_FALSE(chip("home")->isVisible());
    bar->setHomeAvailable(true);
    EXPECT_TRUE(chip("home")->isVisible());
    // The spies are connected before the clicks, or they would miss the signals. A count of
    // exactly 1 also catches a command that is emitted twice.
    QSignalSpy home(bar, &TitleBar::homeRequested), fresh(bar, &TitleBar::newRequested),
        settings(bar, &TitleBar::settingsRequested);
    QTest::mouseClick(chip("home"), Qt::LeftButton);
    QTest::mouseClick(newButton(), Qt::LeftButton);
    QTest::mouseClick(chip("settings"), Qt::LeftButton);
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(fresh.count(), 1);
    EXPECT_EQ(settings.count(), 1);
    bar->setHomeAvailable(false);
    EXPECT_FALSE(chip("home")->isVisible());
}

TEST_F(TitleBarTest, MiddleCaptionFollowsTheWindowWhateverMaximisedIt) {
    // The same caption serves for both directions, so its glyph and label must be right after each
    // change, whether made by the window or by a press. The checks follow each change directly,
    // with no wait.
    Caption* middle = bar->windowButtons()->maximizeButton();
    EXPECT_EQ(middle->glyph(), Caption::Glyph::maximize);
    window.showMaximized();  // not through the button: as the window manager would
    EXPECT_EQ(middle->glyph(), Caption::Glyph::restore);
    EXPECT_EQ(middle->label(), "Restaurer");
    window.showNormal();
    EXPECT_EQ(middle->glyph(), Caption::Glyph::maximize);
    QTest::mouseClick(middle, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(middle->label(), "Restaurer");
    QTest::mouseClick(middle, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(middle->label(), "Agrandir");
}

// The app's tooltips come after 400 ms; a caption's only once the mouse has rested 800 ms.
TEST_F(TitleBarTest, CaptionTooltipWaitsForItsOwnDelay) {
    // The tooltip is shared by the whole application, so one left from an earlier test would spoil
    // the first check.
    QToolTip::hideText();
    Caption* minimize = bar->windowButtons()->minimizeButton();
    const QPoint centre = minimize->rect().center();
    // The caption gets its events directly, without a real pointer. The three positions are
    // relative to the caption, the window and the screen.
    QEnterEvent enter(centre, minimize->mapTo(&window, centre), minimize->mapToGlobal(centre));
    QApplication::sendEvent(minimize, &enter);
    // Qt sends this event when its own tooltip delay is over. Sent right after the enter event, it
    // must not show anything yet.
    QHelpEvent help(QEvent::ToolTip, centre, minimize->mapToGlobal(centre));
    QApplication::sendEvent(minimize, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    // Proves that the tooltip comes later by itself, with no further event sent; the exact delay
    // isn't measured.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), "Réduire");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(minimize, &leave);
    // Hiding may take a moment after the mouse has left, hence a wait here too.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

}  // namespace
}  // namespace velto
