#pragma once

#include "ui/editor/annot.h"

#include <QRectF>

class QPainter;

namespace velto::editor {

// How a painter may use the outlines an annotation keeps. Qt builds caches inside a path's
// shared data the first time it fills it, so painters on several threads at once must each fill
// a copy of their own.
enum class PathUse { kept, copied };

// Draws one annotation in picture pixels with the painter's current transform. The one routine
// behind the screen and every output, so what is written matches what is shown.
void paintAnnot(QPainter& p, const Annot& annot, PathUse use = PathUse::kept);

// Makes what painting the annotation keeps (a stroke's outline), so that painting only reads it
// afterwards, and returns the rectangle in picture pixels outside which painting it changes
// nothing.
QRectF prepareAnnot(const Annot& annot);

// Arrow head length for a stroke width: at least 14 picture pixels.
double arrowHeadLength(double width);

}  // namespace velto::editor
