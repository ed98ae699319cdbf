#pragma once

#include "services/capture_item.h"
#include "thumb_picture.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto::home {

// One gallery tile: the capture's picture covering a rounded tile, a play badge on videos, and
// along the bottom its kind and date over a dark gradient. It grows to 103 % under the pointer,
// so the widget reaches a little beyond the tile (grow on each side). A click opens the capture;
// the secondary click offers open, show in folder and delete.
class Thumb : public QWidget {
    Q_OBJECT
public:
    Thumb(Capture capture, std::function<void()> open, QWidget* parent);
    ~Thumb() override;

    const Capture& capture() const { return capture_; }
    bool hovered() const { return hover_; }
    // What the tile shows now; none while the picture is being read.
    const std::optional<ThumbPicture>& picture() const { return picture_; }
    QString dateText() const;

    // Places the tile (view units in the parent); the widget takes a little more room around it.
    void setTile(const QRect& tile);
    // The room a tile of that width takes on each side for growing under the pointer.
    static int growRoomFor(int tileWidth);

    // Leaves the gallery: goes at once, or, while its menu (or what the menu opened) is up, once
    // that is over; the item chosen meanwhile is ignored.
    void retire();

    // Runs the menu item of that key: "open", "folder" or "delete" (after confirmation).
    void choose(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onReady(const QString& file);
    void paintPicture(QPainter& p, const QRectF& tile) const;
    void paintCaption(QPainter& p, const QRectF& tile) const;
    // The picture covering a tile of this size (view units) at scale 1, cropped around its
    // centre, in device pixels.
    const QImage& faceFor(QSize tile) const;
    void openMenu(QPoint global);

    Capture capture_;
    std::function<void()> open_;
    std::optional<ThumbPicture> picture_;
    mutable QImage face_;  // see faceFor
    int growRoom_ = 0;
    bool inMenu_ = false;
    bool retired_ = false;
    bool hover_ = false;
    double scale_ = 1.0;
    QVariantAnimation grow_;
};

}  // namespace velto::home
