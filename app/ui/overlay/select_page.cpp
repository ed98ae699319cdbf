#include "select_page.h"

#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "flows/same_area.h"
#include "select_overlay.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace velto {
namespace {

// The window is hidden while the overlay is built, and a hidden window is never painted; the
// controller moves it over the monitor only once the overlay reports its first frame. So that
// frame is drawn here, offscreen and clipped to one pixel: the overlay runs its whole painting
// once without the cost of a full offscreen picture.
void paintFirstFrame(SelectOverlay& overlay) {
    QPixmap probe(1, 1);
    overlay.render(&probe, QPoint(), QRegion(0, 0, 1, 1));
}

// A screenshot's overlay offers the area last taken on this monitor and keeps the one chosen now.
void offerLastArea(const CaptureController& c, SelectOverlay& overlay) {
    const Monitor monitor = c.shot()->monitor();
    if (const auto last = lastAreaInShot(monitor))
        overlay.offerLastArea(*last);
    else if (c.lastAreaMissing())
        overlay.showNoLastArea();
    QObject::connect(&overlay, &SelectOverlay::areaConfirmed, &overlay,
                     [monitor](QRectF rect) { rememberLastArea(monitor, rect); });
}

}  // namespace

QWidget* makeSelectPage(CaptureController& c, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("selectPage"));
    page->setAutoFillBackground(true);
    QPalette black = page->palette();
    black.setColor(QPalette::Window, Qt::black);
    page->setPalette(black);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The shot is gone once a selection was confirmed; the page stays black until the next stage.
    if (!c.shot()) return page;
    auto* overlay = new SelectOverlay(*c.shot(), c.shotImage(), c.selectingVideo(), page);
    layout->addWidget(overlay);
    QObject::connect(overlay, &SelectOverlay::selected, page,
                     [&c](QRectF rect) { runDetached(c.selected(rect), "selection"); });
    QObject::connect(overlay, &SelectOverlay::cancelled, page,
                     [&c] { runDetached(c.cancelSelect(), "leaving the selection"); });
    QObject::connect(overlay, &SelectOverlay::firstFramePainted, page,
                     [&c] { c.overlayPainted(); });
    if (!c.selectingVideo()) offerLastArea(c, *overlay);
    paintFirstFrame(*overlay);
    return page;
}

}  // namespace velto
