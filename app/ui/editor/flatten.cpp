#include "ui/editor/flatten.h"

#include "ui/editor/annot_painter.h"

#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace velto::editor {
namespace {

void paintStep(QImage& target, const Step& step) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.drawImage(QPointF(0, 0), step.image);
    for (const AnnotPtr& a : step.annots) paintAnnot(p, *a);
}

}  // namespace

QImage render(const Step& step) {
    QImage out(step.image.size(), QImage::Format_ARGB32_Premultiplied);
    paintStep(out, step);
    return out;
}

// Painted straight into the bytes handed on, so the picture is not copied again. QPainter is
// fastest on its native premultiplied ARGB; the channels are then swapped in place.
RgbaPixels rgba(const Step& step) {
    const int w = step.image.width(), h = step.image.height();
    QByteArray buffer(qsizetype(w) * h * 4, Qt::Uninitialized);
    {
        QImage view(reinterpret_cast<uchar*>(buffer.data()), w, h, w * 4,
                    QImage::Format_ARGB32_Premultiplied);
        paintStep(view, step);
    }
    auto* px = reinterpret_cast<quint32*>(buffer.data());
    for (qsizetype i = 0, n = qsizetype(w) * h; i < n; ++i) {
        const quint32 v = px[i];  // 0xAARRGGBB
        px[i] = qToLittleEndian((v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16));
    }
    return {channel::Bytes(std::move(buffer)), w, h};
}

QImage cropPicture(const Step& step, const QRectF& crop) {
    const QSize size(int(std::round(crop.width())), int(std::round(crop.height())));
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QImage flat = render(step);
    {
        QPainter p(&out);
        p.drawImage(-crop.topLeft(), flat);
    }
    flat = QImage();  // the intermediate goes at once, before the new step is kept
    return out;
}

}  // namespace velto::editor
