// The side bar and the apps page on the offscreen platform.
#include "ui/side_bar/sidebar.h"

#include "app/ui/ui_test_settings.h"
#include "theme/app_theme.h"
#include "ui/apps/apps_page.h"
#include "ui/apps/velto_apps.h"
#include "ui/side_bar/apps_button.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Shows a SideBarFrame in a plain window, starting in French with the column open.
class SideBarTest : public ::testing::Test {
protected:
    SideBarTest() {
        // Comes before the frame is built, so the frame starts from these values whatever an
        // earlier test left in the shared settings.
        test::isolatedSettings().update({.lang = "fr", .sidebar = true});
        frame = new SideBarFrame(&window);
        window.resize(400, 600);
        // The window has no layout, so the frame gets its size by hand: the open column plus the
        // strip beside it. It is created before show(), as a child added later would stay hidden.
        frame->resize(SideBar::columnWidth + SideBarFrame::stripWidth, 600);
        window.show();
    }
    void clickStrip() {
        QTest::mouseClick(frame->strip(), Qt::LeftButton, {}, frame->strip()->rect().center());
    }

    QWidget window;
    SideBarFrame* frame;
};

TEST_F(SideBarTest, StripCollapsesAndExpandsTheColumnThroughTheSetting) {
    EXPECT_EQ(frame->columnWidth(), SideBar::columnWidth);
    EXPECT_EQ(frame->strip()->toolTip(), "Replier la colonne");
    SideBar* content = frame->sideBar();

    clickStrip();
    // The setting and the tooltip change within the click, but the column's width may take longer
    // to reach 0, hence the wait of up to 2 s.
    EXPECT_FALSE(Settings::instance().sidebar());
    EXPECT_EQ(frame->strip()->toolTip(), "Déplier la colonne");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->columnWidth() == 0; }, 2000));

    clickStrip();
    EXPECT_TRUE(Settings::instance().sidebar());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return frame->columnWidth() == SideBar::columnWidth; }, 2000));
    EXPECT_EQ(frame->sideBar(), content);  // the same column, never rebuilt
}

TEST_F(SideBarTest, AccentRecoloursTheStripAndTheColumnAtOnce) {
    // Two accents in turn, so at least one of them is a real change whatever the starting accent
    // was.
    for (const char* accent : {"teal", "violet"}) {
        Settings::instance().update({.accent = accent});
        const QColor color = Settings::instance().color();
        // grab() paints the widget on the spot, so the new colour is checked without running the
        // event loop. rgb() leaves transparency out of the comparison.
        const QImage strip = frame->strip()->grab().toImage();
        EXPECT_EQ(strip.pixelColor(2, 2).rgb(), lerp(color, Qt::black, 0.2).rgb()) << accent;
        const QImage column = frame->sideBar()->grab().toImage();
        EXPECT_EQ(column.pixelColor(1, 0).rgb(), color.rgb()) << accent;
    }
}

TEST_F(SideBarTest, LanguageSwapsThePictureAndTheAppsButtonInPlace) {
    SideBar* bar = frame->sideBar();
    // Kept to compare at the end: the language change must update this very button, or pointers
    // held elsewhere would dangle.
    AppsButton* apps = bar->appsButton();
    EXPECT_TRUE(bar->findChild<QWidget*>("sidePicture_fr"));
    EXPECT_FALSE(apps->english());
    EXPECT_EQ(apps->toolTip(), "Tous les logiciels VELTO");
    Settings::instance().update({.lang = "en"});
    EXPECT_TRUE(bar->findChild<QWidget*>("sidePicture_en"));
    EXPECT_TRUE(apps->english());
    EXPECT_EQ(apps->toolTip(), "All VELTO apps");
    EXPECT_EQ(bar->appsButton(), apps);
}

// The action of each card, by catalogue order: this app is installed, nothing unpublished offers
// a download.
TEST(AppsPageTest, CardsInCatalogueOrderWithTheirActions) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        AppsPage page("capture", english, nullptr);
        page.show();
        // Lets the layout place the cards; their tops can't be compared before that.
        QApplication::processEvents();
        // Below any possible top, so a first card at 0 still passes.
        int previousTop = -1;
        for (const VeltoApp& app : veltoApps) {
            auto* card = page.findChild<QWidget*>(QStringLiteral("card_") + app.key);
            ASSERT_TRUE(card) << app.key;
            const int top = card->mapTo(&page, QPoint(0, 0)).y();
            EXPECT_GT(top, previousTop) << app.key << " comes after the one before it";
            previousTop = top;
            auto* action = card->findChild<QPushButton*>("action");
            // Disabled in both cases: an installed app and one still to come offer nothing to
            // press.
            EXPECT_FALSE(action->isEnabled());
            const bool own = QLatin1String(app.key) == QLatin1String("capture");
            EXPECT_EQ(action->text(), own ? (english ? "Installed" : "Installé")
                                          : (english ? "Coming soon" : "Bientôt"));
            QStringList texts;
            for (const QLabel* l : card->findChildren<QLabel*>()) texts << l->text();
            EXPECT_TRUE(texts.contains(english ? app.nameEn : app.nameFr));
            EXPECT_TRUE(texts.contains(QString::fromUtf8(english ? app.descEn : app.descFr)));
        }
        // The loop above finds only cards named after a catalogue entry; counting by prefix also
        // catches a surplus one.
        int cards = 0;
        for (const QWidget* w : page.findChildren<QWidget*>())
            cards += w->objectName().startsWith("card_");
        EXPECT_EQ(cards, int(std::size(veltoApps))) << "one card per app, none more";
        auto* close = page.findChild<QPushButton*>("close");
        EXPECT_EQ(close->toolTip(), english ? "Close" : "Fermer");
        // The page is a local variable that is read after the click, so closing has to hide it,
        // not delete it.
        close->click();
        EXPECT_FALSE(page.isVisible());
    }
}

}  // namespace
}  // namespace velto
