#pragma once

#include <QRgb>

#include <array>

namespace velto::editor {

// The editor's tools, in toolbar order.
enum class Tool { pen, marker, arrow, box, redact, steps, text, crop };

inline constexpr std::array<Tool, 8> allTools{Tool::pen,    Tool::marker, Tool::arrow, Tool::box,
                                              Tool::redact, Tool::steps,  Tool::text,  Tool::crop};

// Stroke widths in picture pixels: thin, medium, thick.
inline constexpr std::array<double, 3> widthPresets{3.0, 6.0, 11.0};

// Mosaic block edges of a redaction and disc diameters of a step mark, in picture pixels, for
// the three widths.
inline constexpr std::array<int, 3> redactBlocks{12, 18, 26};
inline constexpr std::array<double, 3> stepDiameters{24.0, 32.0, 44.0};

// The colours offered, in toolbar order (ARGB): red, amber, green, blue, near black, white.
inline constexpr std::array<QRgb, 6> palette{0xFFE53935, 0xFFFFB300, 0xFF1FA35B,
                                             0xFF2F6BFF, 0xFF111111, 0xFFFFFFFF};

// A highlighter is the chosen colour at alpha 0.4, 3.2 times as wide as the preset.
inline constexpr double highlighterWidthFactor = 3.2;
inline constexpr QRgb highlighterColor(QRgb color) {
    return (color & 0x00FFFFFFu) | (102u << 24);
}

// Label font size in picture pixels for a preset width: 21.5, 35 and 57.5 for the presets.
inline constexpr double labelFontSize(double width) {
    return width * 4.5 + 8.0;
}

}  // namespace velto::editor
