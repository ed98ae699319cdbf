#pragma once

#include "services/capture_item.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velto::home {

class Thumb;

// The gallery's tiles in rows: 32 logical pixels of margin left and right, 14 between tiles
// both ways, as many columns as 244 goes into the width inside the margins (rounded up, at
// least one), tiles sharing that width equally at a ratio of 1.25.
class GalleryGrid : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const Capture&)>;

    GalleryGrid(Opener open, QWidget* parent);

    // Shows these captures in order; tiles of captures already shown are kept as they are.
    void setItems(const std::vector<Capture>& items);
    const std::vector<Thumb*>& tiles() const { return tiles_; }

    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize tileSize(int width) const;
    void place();

    Opener open_;
    std::vector<Thumb*> tiles_;
};

}  // namespace velto::home
