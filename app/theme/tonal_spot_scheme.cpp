/*
 * Derives a complete set of theme colours from one seed by way of a constant table. Each row ties
 * a Scheme field to a palette and to a dark and a light tone, through pointers to members, so the
 * mapping is data and the code is one loop. The seed is first reduced to its hue, the hue becomes
 * six palettes of fixed chroma, and the loop asks the row's palette for the tone of the chosen
 * mode. The same table is handed out to callers, so an edited row changes both the generated
 * colours and what they see.
 */
#include "tonal_spot_scheme.h"

#include "color_space.h"
#include "hct.h"

namespace velto::theme {

namespace {

// At standard contrast every role already meets its contrast target at these tones, so they are
// used as they are. Fixed roles keep the same tones in both modes.
constexpr SchemeRole kRoles[] = {
    {"primary", &Scheme::primary, &TonalSpotPalettes::primary, 80, 40},
    {"onPrimary", &Scheme::onPrimary, &TonalSpotPalettes::primary, 20, 100},
    {"primaryContainer", &Scheme::primaryContainer, &TonalSpotPalettes::primary, 30, 90},
    {"onPrimaryContainer", &Scheme::onPrimaryContainer, &TonalSpotPalettes::primary, 90, 30},
    {"inversePrimary", &Scheme::inversePrimary, &TonalSpotPalettes::primary, 40, 80},
    {"secondary", &Scheme::secondary, &TonalSpotPalettes::secondary, 80, 40},
    {"onSecondary", &Scheme::onSecondary, &TonalSpotPalettes::secondary, 20, 100},
    {"secondaryContainer", &Scheme::secondaryContainer, &TonalSpotPalettes::secondary, 30, 90},
    {"onSecondaryContainer", &Scheme::onSecondaryContainer, &TonalSpotPalettes::secondary, 90, 30},
    {"tertiary", &Scheme::tertiary, &TonalSpotPalettes::tertiary, 80, 40},
    {"onTertiary", &Scheme::onTertiary, &TonalSpotPalettes::tertiary, 20, 100},
    {"tertiaryContainer", &Scheme::tertiaryContainer, &TonalSpotPalettes::tertiary, 30, 90},
    {"onTertiaryContainer", &Scheme::onTertiaryContainer, &TonalSpotPalettes::tertiary, 90, 30},
    {"error", &Scheme::error, &TonalSpotPalettes::error, 80, 40},
    {"onError", &Scheme::onError, &TonalSpotPalettes::error, 20, 100},
    {"errorContainer", &Scheme::errorContainer, &TonalSpotPalettes::error, 30, 90},
    {"onErrorContainer", &Scheme::onErrorContainer, &TonalSpotPalettes::error, 90, 30},
    {"background", &Scheme::background, &TonalSpotPalettes::neutral, 6, 98},
    {"onBackground", &Scheme::onBackground, &TonalSpotPalettes::neutral, 90, 10},
    {"surface", &Scheme::surface, &TonalSpotPalettes::neutral, 6, 98},
    {"surfaceDim", &Scheme::surfaceDim, &TonalSpotPalettes::neutral, 6, 87},
    {"surfaceBright", &Scheme::surfaceBright, &TonalSpotPalettes::neutral, 24, 98},
    {"surfaceContainerLowest", &Scheme::surfaceContainerLowest, &TonalSpotPalettes::neutral, 4,
     100},
    {"surfaceContainerLow", &Scheme::surfaceContainerLow, &TonalSpotPalettes::neutral, 10, 96},
    {"surfaceContainer", &Scheme::surfaceContainer, &TonalSpotPalettes::neutral, 12, 94},
    {"surfaceContainerHigh", &Scheme::surfaceContainerHigh, &TonalSpotPalettes::neutral, 17, 92},
    {"surfaceContainerHighest", &Scheme::surfaceContainerHighest, &TonalSpotPalettes::neutral, 22,
     90},
    {"onSurface", &Scheme::onSurface, &TonalSpotPalettes::neutral, 90, 10},
    {"surfaceVariant", &Scheme::surfaceVariant, &TonalSpotPalettes::neutralVariant, 30, 90},
    {"onSurfaceVariant", &Scheme::onSurfaceVariant, &TonalSpotPalettes::neutralVariant, 80, 30},
    {"inverseSurface", &Scheme::inverseSurface, &TonalSpotPalettes::neutral, 90, 20},
    {"inverseOnSurface", &Scheme::inverseOnSurface, &TonalSpotPalettes::neutral, 20, 95},
    {"outline", &Scheme::outline, &TonalSpotPalettes::neutralVariant, 60, 50},
    {"outlineVariant", &Scheme::outlineVariant, &TonalSpotPalettes::neutralVariant, 30, 80},
    {"shadow", &Scheme::shadow, &TonalSpotPalettes::neutral, 0, 0},
    {"scrim", &Scheme::scrim, &TonalSpotPalettes::neutral, 0, 0},
    {"surfaceTint", &Scheme::surfaceTint, &TonalSpotPalettes::primary, 80, 40},
    {"primaryFixed", &Scheme::primaryFixed, &TonalSpotPalettes::primary, 90, 90},
    {"primaryFixedDim", &Scheme::primaryFixedDim, &TonalSpotPalettes::primary, 80, 80},
    {"onPrimaryFixed", &Scheme::onPrimaryFixed, &TonalSpotPalettes::primary, 10, 10},
    {"onPrimaryFixedVariant", &Scheme::onPrimaryFixedVariant, &TonalSpotPalettes::primary, 30, 30},
    {"secondaryFixed", &Scheme::secondaryFixed, &TonalSpotPalettes::secondary, 90, 90},
    {"secondaryFixedDim", &Scheme::secondaryFixedDim, &TonalSpotPalettes::secondary, 80, 80},
    {"onSecondaryFixed", &Scheme::onSecondaryFixed, &TonalSpotPalettes::secondary, 10, 10},
    {"onSecondaryFixedVariant", &Scheme::onSecondaryFixedVariant, &TonalSpotPalettes::secondary, 30,
     30},
    {"tertiaryFixed", &Scheme::tertiaryFixed, &TonalSpotPalettes::tertiary, 90, 90},
    {"tertiaryFixedDim", &Scheme::tertiaryFixedDim, &TonalSpotPalettes::tertiary, 80, 80},
    {"onTertiaryFixed", &Scheme::onTertiaryFixed, &TonalSpotPalettes::tertiary, 10, 10},
    {"onTertiaryFixedVariant", &Scheme::onTertiaryFixedVariant, &TonalSpotPalettes::tertiary, 30,
     30},
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run and
// the caller owns nothing. Its length comes from the array itself, so adding a row needs no count
// to be updated.
std::span<const SchemeRole> schemeRoles() {
    return kRoles;
}

// Builds palettes that hold only a hue and a chroma; no colour is solved until a tone is asked
// for. The error palette ignores the seed, so errors keep the same hue under any theme. A pale and
// a vivid seed of equal hue give identical palettes.
TonalSpotPalettes tonalSpotPalettes(uint32_t seedArgb) {
    const double hue = Hct::fromArgb(seedArgb).hue;
    // Designated initialisers must follow the declaration order in TonalSpotPalettes, and
    // TonalPalette has no default constructor, so a palette that is left out fails to compile. The
    // tertiary hue can pass the end of the circle: a seed hue of 330 gives 390, hence the call to
    // sanitizeDegrees.
    return {
        .primary = TonalPalette(hue, 36.0),
        .secondary = TonalPalette(hue, 16.0),
        .tertiary = TonalPalette(sanitizeDegrees(hue + 60.0), 24.0),
        .neutral = TonalPalette(hue, 6.0),
        .neutralVariant = TonalPalette(hue, 8.0),
        .error = TonalPalette(25.0, 84.0),
    };
}

Scheme tonalSpot(uint32_t seedArgb, bool dark) {
    const TonalSpotPalettes palettes = tonalSpotPalettes(seedArgb);
    // Fields start at 0, which is fully transparent black. A new Scheme field therefore needs a
    // row in kRoles, or it keeps that value without any error.
    Scheme scheme;
    for (const SchemeRole& role : kRoles) {
        // The parentheses are required because a call binds tighter than .*, so the palette has to
        // be selected before tone is called on it. For the "primary" row, dark mode stores tone 80
        // of the primary palette and light mode stores tone 40. Each row is solved afresh, even
        // where two rows name the same palette and tones.
        scheme.*role.member = (palettes.*role.palette).tone(dark ? role.darkTone : role.lightTone);
    }
    return scheme;
}

}  // namespace velto::theme
