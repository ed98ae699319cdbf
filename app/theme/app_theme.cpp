/*
 * Derives the interface colours by mixing the accent into fixed light and dark bases.
 * AppTheme::fromSettings() computes a theme and setCurrent() replaces the one shared copy, which
 * accent(), text(), panel() and the tints of text() read. The other Accent functions ask Settings
 * directly, so they follow a change at once, while the theme's colours wait for setCurrent().
 */
#include "app_theme.h"

#include "settings/settings.h"

namespace velto {
namespace {

const QColor white(0xFF, 0xFF, 0xFF);
const QColor black(0, 0, 0);

QColor argb(uint32_t c) {
    return QColor::fromRgba(c);
}

// Built on first use from what the settings hold at that moment. The reference is mutable so that
// setCurrent() can assign to the same object that current() returns.
AppTheme& currentTheme() {
    static AppTheme theme = AppTheme::fromSettings(Settings::instance());
    return theme;
}

}  // namespace

QColor lerp(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](double x, double y) { return x * (1 - t) + y * t; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

// Replaces the alpha of c and does not multiply it, so an already translucent colour does not get
// fainter still.
QColor withAlpha(const QColor& c, double alpha) {
    QColor out = c;
    out.setAlphaF(alpha);
    return out;
}

AppTheme AppTheme::fromSettings(const Settings& settings) {
    AppTheme t;
    const QColor a = settings.color();
    t.dark = settings.dark();
    t.seed = a;
    t.scheme = theme::tonalSpot(a.rgba(), t.dark);
    // Moves the accent away from the background: a red channel of 176 becomes about 196 in dark
    // mode (176 * 0.75 + 255 * 0.25) and about 150 in light mode (176 * 0.85).
    t.primary = t.dark ? lerp(a, white, 0.25) : lerp(a, black, 0.15);
    t.surface = t.dark ? lerp(QColor(0x17, 0x18, 0x1C), a, 0.04) : lerp(white, a, 0.03);
    t.pageBackground =
        t.dark ? lerp(QColor(0x0F, 0x10, 0x13), a, 0.04) : lerp(QColor(0xED, 0xED, 0xF0), a, 0.04);
    return t;
}

const AppTheme& AppTheme::current() {
    return currentTheme();
}

void AppTheme::setCurrent(const AppTheme& theme) {
    currentTheme() = theme;
}

namespace Accent {

QColor accent() {
    return AppTheme::current().primary;
}
QColor text() {
    return argb(AppTheme::current().scheme.onSurface);
}
QColor panel() {
    return AppTheme::current().surface;
}
QColor line() {
    return withAlpha(text(), 0.12);
}
QColor muted() {
    return withAlpha(text(), 0.62);
}
QColor faint() {
    return withAlpha(text(), 0.38);
}
bool dark() {
    return Settings::instance().dark();
}

QColor workspace() {
    const QColor a = Settings::instance().color();
    return dark() ? lerp(QColor(0x0F, 0x10, 0x13), a, 0.05)
                  : lerp(QColor(0xD9, 0xDA, 0xE0), a, 0.05);
}

QColor tile() {
    const QColor a = Settings::instance().color();
    return dark() ? lerp(QColor(0x26, 0x27, 0x2D), a, 0.08)
                  : lerp(QColor(0xF1, 0xF1, 0xF4), a, 0.06);
}

QColor accentSoft() {
    return withAlpha(Settings::instance().color(), 0.27);
}

std::array<QColor, 3> titleGradient() {
    const QColor a = Settings::instance().color();
    return {lerp(a, black, 0.25), a, lerp(a, white, 0.12)};
}

}  // namespace Accent
}  // namespace velto
