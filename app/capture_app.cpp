/*
 * Keeps the application's colours in step with the settings and hosts the shell inside the update
 * check. A settings change reaches onSettings, which compares it with the dark_ and accent_ that
 * applyTheme last recorded and goes on only if one differs. applyTheme makes the new theme current
 * first, then derives the application palette from it. When dark mode flips, a picture taken
 * before the switch fades out over the new look.
 */
#include "capture_app.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/apps/velto_update_check.h"
#include "ui/shell/shell.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace velto {
namespace {

constexpr int crossFadeMs = 200;
constexpr int toolTipDelayMs = 400;

class AppStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return toolTipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QPalette paletteFor(const AppTheme& t) {
    QPalette p;
    // The scheme holds packed ARGB values; fromRgba keeps their alpha, which QColor's constructor
    // from a QRgb would ignore.
    const QColor text = QColor::fromRgba(t.scheme.onSurface);
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, t.surface);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(t.scheme.onPrimary));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(t.scheme.inverseSurface));
    p.setColor(QPalette::ToolTipText, QColor::fromRgba(t.scheme.inverseOnSurface));
    return p;
}

}  // namespace

CaptureApp::CaptureApp(CaptureController& controller, QWidget* parent) : QWidget(parent) {
    // The application owns its style, so a second CaptureApp finds the AppStyle already there and
    // leaves it.
    if (!dynamic_cast<AppStyle*>(QApplication::style())) QApplication::setStyle(new AppStyle);
    setAutoFillBackground(true);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    // Connected before the shell exists, so the new palette is in place when its pages restyle.
    connect(&Settings::instance(), &Settings::changed, this, &CaptureApp::onSettings);
    // Must run before the Shell is built below, so that its pages find the current theme; it also
    // fills dark_ and accent_ for later comparisons.
    applyTheme();
    UpdateCheckOptions updates;
    // Holds the controller by reference, so the controller must outlive this callback.
    updates.canOffer = [&controller] {
        return controller.stage() == Stage::home || controller.stage() == Stage::editor;
    };
    layout()->addWidget(new VeltoUpdateCheck(
        QStringLiteral("capture"),
        [] { return Settings::instance().lang() == QLatin1String("en"); }, new Shell(controller),
        this, std::move(updates)));
}

// Only the colours' settings change the theme; only dark mode fades, so that other changes
// (language, options, chips) show at once and take clicks meanwhile.
void CaptureApp::onSettings() {
    const Settings& s = Settings::instance();
    if (s.dark() == dark_ && s.accent() == accent_) return;
    // Grabbed before applyTheme, while the old colours are still drawn. An accent change alone, or
    // a hidden window, leaves the pixmap null and skips the fade.
    const QPixmap before = s.dark() != dark_ && isVisible() ? grab() : QPixmap();
    applyTheme();
    if (!before.isNull()) crossFadeFrom(before);
}

void CaptureApp::applyTheme() {
    dark_ = Settings::instance().dark();
    accent_ = Settings::instance().accent();
    AppTheme::setCurrent(AppTheme::fromSettings(Settings::instance()));
    QApplication::setPalette(paletteFor(AppTheme::current()));
    setPalette(QApplication::palette());
}

// Lays a picture of the old look over the new one and fades it out.
void CaptureApp::crossFadeFrom(const QPixmap& before) {
    auto* cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("crossFade"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(before);
    // The cover is not in the layout, so it is sized by hand.
    cover->setGeometry(rect());
    cover->show();
    auto* effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(crossFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Deleting the cover also frees the effect and the animation, its children. It is deferred
    // because the animation is still emitting this signal.
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

}  // namespace velto
