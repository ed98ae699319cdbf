#include "ui/editor/view_mapping.h"

#include <algorithm>

namespace velto::editor {

ViewMapping ViewMapping::fit(QSizeF area, double dpr, QSize picture) {
    constexpr double margins = 56;
    ViewMapping m;
    m.dpr = dpr;
    const double w = picture.width() / dpr, h = picture.height() / dpr;
    if (w > 0 && h > 0)
        m.scale = std::min({(area.width() - margins) / w, (area.height() - margins) / h, 1.0});
    // A window too small for the margins still shows the picture, not a mirrored one.
    m.scale = std::max(m.scale, 1e-3);
    m.origin = QPointF((area.width() - w * m.scale) / 2, (area.height() - h * m.scale) / 2);
    return m;
}

}  // namespace velto::editor
