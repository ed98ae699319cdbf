#pragma once

#include "bytes.h"
#include "ui/editor/history.h"

#include <QFuture>
#include <QImage>
#include <QRectF>

namespace velto::editor {

// A flattened picture as the clipboard and file writers take it: R, G, B, A bytes, alpha
// premultiplied, rows top to bottom with no gap (4 × width bytes a row).
struct RgbaPixels {
    channel::Bytes bytes;
    int width = 0;
    int height = 0;
};

// The step's picture with its annotations burnt in, at the picture's own size; whatever is drawn
// outside the picture is lost.
QImage render(const Step& step);
// The same as RGBA bytes. Their buffer is painted again by a later call once every holder of
// these pixels let go of them.
RgbaPixels rgba(const Step& step);
// Makes and touches, on a worker thread, the buffer the first rgba() of a picture of this size
// will paint, so that its page faults are not paid while the user waits for a save or a copy.
// The latest size asked for wins: an earlier warm-up that ends later is dropped.
QFuture<void> prepareRgba(QSize size);
// Lets go of the buffer kept for the next rgba(): it goes once its present holders let go of it,
// and a warm-up under way is dropped.
void releaseRgba();
// Whether the next rgba() of a picture of this size paints a buffer already made and let go of.
bool rgbaReady(QSize size);
// The pixels read in place as an image, holding their buffer until the image's last copy is
// gone; the image is read-only (writing to it copies the pixels first).
QImage imageOf(const RgbaPixels& pixels);

// The flattened step cut to crop (picture pixels, left and top used unrounded): a picture of the
// crop's size rounded half away from zero, transparent where the crop leaves the picture.
QImage cropPicture(const Step& step, const QRectF& crop);

}  // namespace velto::editor
