#pragma once

#include "ui/editor/annot.h"

class QPainter;

namespace velto::editor {

// Draws one annotation in picture pixels with the painter's current transform. The one routine
// behind the screen and every output, so what is written matches what is shown.
void paintAnnot(QPainter& p, const Annot& annot);

// Arrow head length for a stroke width: at least 14 picture pixels.
double arrowHeadLength(double width);

}  // namespace velto::editor
