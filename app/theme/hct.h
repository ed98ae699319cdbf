#pragma once

#include <cstdint>

// HCT: CAM16 hue and chroma with CIE L* as tone, so that tone differences predict contrast while
// hue and chroma stay perceptual.
namespace velto::theme {

struct Hct {
    double hue = 0;  // degrees, [0, 360)
    double chroma = 0;
    double tone = 0;  // L*, 0..100

    static Hct fromArgb(uint32_t argb);
};

// The opaque sRGB colour with tone `tone` and hue `hue` whose chroma is as close to `chroma` as
// the sRGB gamut allows. Tones outside (0, 100) and near-zero chroma give greys.
uint32_t solve(double hue, double chroma, double tone);

}  // namespace velto::theme
