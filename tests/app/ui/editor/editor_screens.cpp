// Renders the editor's screens to PNG files for a person to look at: every kind of annotation,
// the crop, the text entry and the context menu, in both themes and languages, into the folder
// VELTO_EDITOR_SCREENS names. A picture generator, not a test: it is not part of the test run.
#include "ui/editor/editor.h"

#include "flows/capture_controller.h"
#include "settings/settings.h"
#include "tests/app/flows/controller_host.h"
#include "theme/app_theme.h"
#include "ui/editor/editor_canvas.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/editor/text_entry.h"

#include <QDir>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace editor;

QImage sample() {
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1600, 1000);
    g.setColorAt(0, QColor(0x2b, 0x4d, 0x7a));
    g.setColorAt(1, QColor(0xd8, 0xe4, 0xf0));
    // The fill covers the whole image, which matters because a new QImage holds uninitialised
    // pixels.
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(200, 150, 700, 450), QColor(0xf4, 0xf4, 0xf4));
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Noto Sans"), 28));
    p.drawText(QRect(240, 190, 640, 80), QStringLiteral("Quarterly report"));
    return image;
}

// Plays one drag through the session as the mouse would: press on the first point, move through
// the others, release. Tool, colour and width are chosen before the press. The list must not be
// empty, and color must be a valid index into the palette.
void draw(EditorSession& s, Tool tool, int color, int width, std::vector<QPointF> points) {
    s.selectTool(tool);
    s.selectColor(palette[color]);
    s.selectWidth(width);
    s.down(points.front());
    for (size_t i = 1; i < points.size(); ++i) s.move(points[i]);
    s.up();
}

// Two languages, two themes and three widths make 12 turns, each saving five pictures: 60 files in
// a full run. The names carry language, theme and width, so turns do not overwrite each other, but
// a later run into the same folder does.
TEST(EditorScreens, Render) {
    const QString out = qEnvironmentVariable("VELTO_EDITOR_SCREENS");
    ASSERT_FALSE(out.isEmpty()) << "VELTO_EDITOR_SCREENS names no folder";
    QDir().mkpath(out);
    test::ControllerHost host;
    CaptureController c;
    for (const char* lang : {"fr", "en"})
        for (bool dark : {true, false})
            for (int width : {1440, 1100, 620}) {
                // Settings and theme are set before the editor is built, so its widgets are
                // created under them.
                Settings::instance().update({.lang = QString::fromLatin1(lang), .dark = dark});
                AppTheme::setCurrent(AppTheme::fromSettings(Settings::instance()));
                // A new document each turn keeps the annotations of one turn out of the next.
                auto doc = std::make_shared<EditorDoc>(EditorDoc{sample(), std::nullopt});
                Editor editor(c, doc, nullptr);
                editor.resize(width, 720);
                editor.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
                EditorSession& s = editor.session();
                std::vector<QPointF> wave;
                // 41 points from x = 260 to x = 860, swinging up to 60 above and below y = 700.
                for (int i = 0; i <= 40; ++i)
                    wave.emplace_back(260 + i * 15, 700 + 60 * std::sin(i / 4.0));
                draw(s, Tool::pen, 0, 1, wave);
                draw(s, Tool::marker, 1, 1, {{240, 320}, {600, 320}, {860, 330}});
                draw(s, Tool::arrow, 3, 2, {{1300, 200}, {1000, 300}, {920, 380}});
                draw(s, Tool::box, 2, 1, {{1050, 500}, {1450, 800}});
                draw(s, Tool::redact, 0, 1, {{230, 180}, {720, 290}});
                for (int i = 0; i < 3; ++i) {
                    s.selectTool(Tool::steps);
                    // The three taps take palette entries 1, 3 and 5, at x = 960, 1030 and 1100.
                    s.selectColor(palette[size_t(i) * 2 + 1]);
                    s.tap({960.0 + i * 70, 200});
                }
                s.selectTool(Tool::text);
                s.selectColor(palette[5]);
                s.tap({1080, 820});
                s.setText(QStringLiteral("Voir ici / See here"));
                // The text is committed before the picture is taken, so it is shown as an
                // annotation and not as an open entry.
                s.commitText();
                QTest::qWait(150);  // the swatch ring's animation
                const QString name = QStringLiteral("%1/%2-%3-%4")
                                         .arg(out, lang, dark ? "dark" : "light")
                                         .arg(width);
                editor.grab().save(name + "-annotations.png");

                s.selectTool(Tool::crop);
                s.down({150, 100});
                s.move({1000, 650});
                s.up();
                QTest::qWait(150);
                editor.grab().save(name + "-crop.png");
                // The crop is pictured between the end of its drag and this escape, which comes
                // before the text tool is chosen.
                s.escape();

                s.selectTool(Tool::text);
                s.selectColor(palette[0]);
                // This tap has to come before textEntry() is used below. The entry is pictured
                // twice, before and after typing, and is not committed.
                s.tap({300, 420});
                QTest::qWait(10);
                editor.grab().save(name + "-entry.png");
                editor.canvas()->textEntry()->setText(QStringLiteral("Bonjour"));
                editor.grab().save(name + "-entry-typed.png");

                // Must be installed before the right click that opens the menu. It pictures the
                // menu instead of running it, so nothing waits for a person to choose; the menu is
                // polished and sized by hand because it is not shown first. The null string
                // returned names no choice.
                editor.setMenuRunner([&](QMenu& menu, QPoint) {
                    menu.ensurePolished();
                    menu.adjustSize();
                    menu.grab().save(name + "-menu.png");
                    return QString();
                });
                QTest::mouseClick(editor.canvas(), Qt::RightButton, {}, QPoint(400, 400));
            }
}

}  // namespace
}  // namespace velto
