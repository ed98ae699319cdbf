#pragma once

#include <cstdint>

// All tones of one hue and chroma: the colour ramp that scheme roles pick their colours from.
namespace velto::theme {

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }

    // The palette colour at tone t (0..100).
    uint32_t tone(int t) const;
    // The colour that best represents the palette: the requested chroma at the tone nearest 50
    // that can reach it, or the most chromatic tone when none can.
    uint32_t keyColor() const;

private:
    double maxChromaAt(int t) const;

    double hue_;
    double chroma_;
};

}  // namespace velto::theme
