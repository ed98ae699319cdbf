#pragma once

#include "ui/editor/history.h"

#include <QImage>

namespace velto::editor {

// Paints a step (its picture, then its annotations) over the rows of a picture-sized image,
// premultiplied ARGB, in horizontal bands on several threads. Each band paints into an image of
// its own over its rows, so Qt rasterises only the part of an outline inside it, and only the
// annotations that reach into it; the pixels are those of one painter over the whole image.
class BandPainter {
public:
    // What the band's rows become once painted.
    enum class Output { argb, rgba };

    // bands: how many; 0 picks one or two per processor, never bands under 64 rows.
    explicit BandPainter(int bands = 0) : bands_(bands) {}

    // target wraps the picture-sized buffer to paint (Format_ARGB32_Premultiplied). With rgba
    // every row ends as R, G, B, A bytes instead. Throws std::bad_alloc when a band could not
    // be painted for lack of memory.
    void paint(QImage& target, const Step& step, Output output = Output::argb) const;

private:
    int bandCount(int height) const;

    int bands_;
};

}  // namespace velto::editor
