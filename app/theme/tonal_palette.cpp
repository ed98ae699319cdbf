#include "tonal_palette.h"

#include <cstdlib>

#include "color_space.h"
#include "hct.h"

namespace velto::theme {

namespace {

// Yellow hues hug the gamut's edge near white, so their T99 is the midpoint of T98 and T100
// rather than a solved colour.
bool isYellow(double hue) {
    return hue >= 105.0 && hue < 125.0;
}

uint32_t average(uint32_t a, uint32_t b) {
    const auto mean = [](int x, int y) { return static_cast<int>(roundHalfUp((x + y) / 2.0)); };
    return argbFromRgb(mean(redOf(a), redOf(b)), mean(greenOf(a), greenOf(b)),
                       mean(blueOf(a), blueOf(b)));
}

}  // namespace

uint32_t TonalPalette::tone(int t) const {
    if (t == 99 && isYellow(hue_)) return average(tone(98), tone(100));
    return solve(hue_, chroma_, t);
}

double TonalPalette::maxChromaAt(int t) const {
    return Hct::fromArgb(solve(hue_, 200.0, t)).chroma;
}

// Binary search over integer tones for the one nearest 50 whose gamut still reaches the
// requested chroma. Tones with enough chroma form one contiguous range around the most
// chromatic tone, so the search can tell from the slope which side it stands on.
uint32_t TonalPalette::keyColor() const {
    constexpr int kPivot = 50;
    constexpr double kEpsilon = 0.01;
    int lower = 0;
    int upper = 100;
    while (lower < upper) {
        const int mid = (lower + upper) / 2;
        const double midChroma = maxChromaAt(mid);
        if (midChroma >= chroma_ - kEpsilon) {
            if (std::abs(lower - kPivot) < std::abs(upper - kPivot)) {
                upper = mid;
            } else {
                if (lower == mid) break;
                lower = mid;
            }
        } else if (midChroma < maxChromaAt(mid + 1)) {
            lower = mid + 1;
        } else {
            upper = mid;
        }
    }
    return solve(hue_, chroma_, lower);
}

}  // namespace velto::theme
