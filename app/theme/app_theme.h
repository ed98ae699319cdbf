#pragma once

#include "theme/tonal_spot_scheme.h"

#include <QColor>

namespace velto {

class Settings;

// The colours every view paints with, derived from the accent colour and the dark flag. Built by
// the root view on every settings change; views read it through the Accent accessors.
struct AppTheme {
    bool dark = true;
    QColor seed;
    QColor primary;
    QColor surface;
    QColor pageBackground;
    theme::Scheme scheme;  // every other colour role

    static AppTheme fromSettings(const Settings& settings);

    static const AppTheme& current();
    static void setCurrent(const AppTheme& theme);
};

// Channel-by-channel mix of two colours, alpha included.
QColor lerp(const QColor& a, const QColor& b, double t);
QColor withAlpha(const QColor& c, double alpha);

// Colour accessors for views: the first group reads the current theme, the second the settings.
namespace Accent {
QColor accent();
QColor text();
QColor panel();
QColor line();
QColor muted();
QColor faint();
bool dark();
QColor workspace();
QColor tile();
QColor accentSoft();
// Three evenly spaced stops for a left-to-right gradient.
std::array<QColor, 3> titleGradient();
}  // namespace Accent

}  // namespace velto
