#pragma once

#include "ui/editor/annot.h"

#include <QImage>
#include <QRectF>

#include <memory>

namespace velto::editor {

// The mosaic hiding region (premultiplied ARGB): square blocks of block × block pixels from its
// top-left corner, the last row and column cut short. Each block is one colour: the average of
// its pixels moved by a small offset drawn from seed and the block's place, and never equal to
// any pixel of the block, so neither the block's pixels nor, for a known font, its average can be
// read back. Fully transparent blocks stay transparent.
QImage mosaicOf(const QImage& region, int block, quint64 seed);

// The redaction of rect (picture pixels, widened to whole pixels and kept inside the picture)
// over flat, the picture with the annotations under it burnt in; null when nothing of rect lies
// on the picture.
std::shared_ptr<Redact> redactionOf(const QImage& flat, const QRectF& rect, int block,
                                    quint64 seed);

}  // namespace velto::editor
