#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace velto {

// Cuts a grey picture (Format_Grayscale8) into at most count horizontal bands, top to bottom,
// that cover it whole, so that text recognition can read them side by side. A cut only runs
// through the middle of at least three rows in a row that hold no text (almost no sharp change
// from one pixel to the next along them), as near as there is one to where each band holds an
// equal share of the text (the sharp changes), and leaves every band at least 64 rows high. A
// picture without such rows stays one band.
std::vector<QRect> textBands(const QImage& grey, int count);

}  // namespace velto
