/*
 * Arranges thumbnails in equal columns computed from the width alone, so the height reported to
 * the parent layout and the actual placement agree. A new list of captures is matched against the
 * tiles present: matches are reused, the others are created or retired, and then everything is
 * placed again.
 */
#include "gallery_grid.h"

#include "thumb.h"

#include <cmath>

namespace velto::home {
namespace {

constexpr int margin = 32, spacing = 14, cell = 244;
constexpr double ratio = 1.25;

}  // namespace

GalleryGrid::GalleryGrid(Opener open, QWidget* parent) : QWidget(parent), open_(std::move(open)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int GalleryGrid::columnsFor(int width) {
    const int inner = std::max(0, width - 2 * margin);
    // Rounding up makes 244 the widest a tile gets: at width 1000 the inner 936 gives 3.8, so 4
    // columns, and tiles of (936 - 3 * 14) / 4, cut to 223, by 179.
    return std::max(1, int(std::ceil(inner / double(cell))));
}

QSize GalleryGrid::tileSize(int width) const {
    const int columns = columnsFor(width);
    const int inner = std::max(0, width - 2 * margin);
    const double w = std::max(0.0, double(inner - (columns - 1) * spacing) / columns);
    return {int(w), int(std::lround(w / ratio))};
}

int GalleryGrid::heightForWidth(int width) const {
    if (tiles_.empty()) return 0;
    const int columns = columnsFor(width);
    const int rows = (int(tiles_.size()) + columns - 1) / columns;
    // Room above the first row and below the last for a tile grown under the pointer.
    const QSize tile = tileSize(width);
    return rows * tile.height() + (rows - 1) * spacing + 2 * Thumb::growRoomFor(tile.width());
}

QSize GalleryGrid::sizeHint() const {
    const int w = std::max(width(), 4 * cell + 2 * margin);
    return {w, heightForWidth(w)};
}

void GalleryGrid::setItems(const std::vector<Capture>& items) {
    std::vector<Thumb*> kept;
    for (const Capture& capture : items) {
        auto same = std::find_if(tiles_.begin(), tiles_.end(),
                                 [&](Thumb* t) { return t && t->capture() == capture; });
        if (same != tiles_.end()) {
            // Nulling the old slot keeps a tile from being claimed twice and leaves only the tiles
            // to retire in the old list.
            kept.push_back(std::exchange(*same, nullptr));
            continue;
        }
        auto* tile = new Thumb(
            capture, [this, capture] { open_(capture); }, this);
        // A child added to a parent already on screen stays hidden until it is shown.
        tile->show();
        kept.push_back(tile);
    }
    for (Thumb* gone : tiles_)
        if (gone) gone->retire();
    tiles_ = std::move(kept);
    updateGeometry();
    // A change of tiles that leaves the grid's size alone brings no resize event, so they are
    // placed here as well.
    place();
}

void GalleryGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void GalleryGrid::place() {
    const int columns = columnsFor(width());
    const QSize tile = tileSize(width());
    const int top = Thumb::growRoomFor(tile.width());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int row = int(i) / columns, column = int(i) % columns;
        tiles_[i]->setTile(QRect(QPoint(margin + column * (tile.width() + spacing),
                                        top + row * (tile.height() + spacing)),
                                 tile));
    }
}

}  // namespace velto::home
