#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tonal_palette.h"

// The tonal-spot dynamic colour scheme at standard contrast: every colour role of the theme,
// derived from the hue of one seed colour.
namespace velto::theme {

// Colour roles, opaque ARGB. Names follow the dynamic colour vocabulary.
struct Scheme {
    uint32_t primary = 0;
    uint32_t onPrimary = 0;
    uint32_t primaryContainer = 0;
    uint32_t onPrimaryContainer = 0;
    uint32_t inversePrimary = 0;
    uint32_t secondary = 0;
    uint32_t onSecondary = 0;
    uint32_t secondaryContainer = 0;
    uint32_t onSecondaryContainer = 0;
    uint32_t tertiary = 0;
    uint32_t onTertiary = 0;
    uint32_t tertiaryContainer = 0;
    uint32_t onTertiaryContainer = 0;
    uint32_t error = 0;
    uint32_t onError = 0;
    uint32_t errorContainer = 0;
    uint32_t onErrorContainer = 0;
    uint32_t background = 0;
    uint32_t onBackground = 0;
    uint32_t surface = 0;
    uint32_t surfaceDim = 0;
    uint32_t surfaceBright = 0;
    uint32_t surfaceContainerLowest = 0;
    uint32_t surfaceContainerLow = 0;
    uint32_t surfaceContainer = 0;
    uint32_t surfaceContainerHigh = 0;
    uint32_t surfaceContainerHighest = 0;
    uint32_t onSurface = 0;
    uint32_t surfaceVariant = 0;
    uint32_t onSurfaceVariant = 0;
    uint32_t inverseSurface = 0;
    uint32_t inverseOnSurface = 0;
    uint32_t outline = 0;
    uint32_t outlineVariant = 0;
    uint32_t shadow = 0;
    uint32_t scrim = 0;
    uint32_t surfaceTint = 0;
    uint32_t primaryFixed = 0;
    uint32_t primaryFixedDim = 0;
    uint32_t onPrimaryFixed = 0;
    uint32_t onPrimaryFixedVariant = 0;
    uint32_t secondaryFixed = 0;
    uint32_t secondaryFixedDim = 0;
    uint32_t onSecondaryFixed = 0;
    uint32_t onSecondaryFixedVariant = 0;
    uint32_t tertiaryFixed = 0;
    uint32_t tertiaryFixedDim = 0;
    uint32_t onTertiaryFixed = 0;
    uint32_t onTertiaryFixedVariant = 0;
};

struct TonalSpotPalettes {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

// A role: its name, where it lives in Scheme, and the palette tone it takes in each mode.
struct SchemeRole {
    std::string_view name;
    uint32_t Scheme::*member;
    TonalPalette TonalSpotPalettes::*palette;
    int darkTone;
    int lightTone;
};

// Every role of Scheme, each once.
std::span<const SchemeRole> schemeRoles();

// Only the seed's hue matters; its chroma and tone are ignored.
TonalSpotPalettes tonalSpotPalettes(uint32_t seedArgb);
Scheme tonalSpot(uint32_t seedArgb, bool dark);

}  // namespace velto::theme
