#pragma once

#include "last_area_hint.h"
#include "select_overlay_geometry.h"
#include "services/shot.h"
#include "settings/shot_mode.h"
#include "shade_painter.h"
#include "size_label.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

namespace velto {

namespace overlay {
class Pill;
class PillButton;
}  // namespace overlay

// The page of stage select: the frozen picture of the captured monitor, dimmed, on which the user
// picks a free rectangle, a window under the pointer or the whole monitor. The picture is
// stretched over the whole widget; the overlay works in view units (its logical units) and gives
// its result in shot pixels (view units × k, k = picture width / overlay width).
//
// Wiring by the page that hosts it (it never calls the controller itself):
//   auto* o = new SelectOverlay(*c.shot(), c.shotImage(), c.selectingVideo(), parent);
//   selected(rect)      -> CaptureController::selected(rect)
//   cancelled()         -> CaptureController::cancelSelect()
//   firstFramePainted() -> CaptureController::overlayPainted()
// It gives at most one result, selected or cancelled; input after that is ignored. Receivers
// must not delete it synchronously from those signals (deleteLater is fine).
class SelectOverlay : public QWidget {
    Q_OBJECT
public:
    // picture: the shot decoded for display, shared, never converted; while it is null the page
    // is plain black. video: the selection is for a recording (only some texts change).
    SelectOverlay(const Shot& shot, QImage picture, bool video, QWidget* parent = nullptr);

    // Rect or window; starts as rect for a recording, otherwise as the saved mode (full counts as
    // rect). Changing it never touches the saved setting.
    ShotMode mode() const { return mode_; }
    // The free rectangle chosen so far (view units), in mode rect.
    const std::optional<QRectF>& selection() const { return sel_; }
    // What the shade leaves undimmed (view units): the selection in mode rect, the window under
    // the pointer in mode window.
    std::optional<QRectF> highlighted() const;
    // The last known pointer position (view units); until the pointer moves, where it was when
    // the shot was taken.
    QPointF hover() const { return hover_; }
    // Shot pixels per view unit.
    double k() const { return k_; }

    // Offers rect (shot pixels) as the area last taken on this monitor: shown dashed with a hint
    // while nothing is selected in mode rect. Enter then takes it; a drawn selection replaces it.
    void offerLastArea(const QRectF& rect);
    // Says that there was no last area to take, until a selection is drawn.
    void showNoLastArea();
    // The offered last area (view units) while it is shown.
    std::optional<QRectF> lastAreaShown() const;

signals:
    // The chosen area in shot pixels; the whole monitor is (0, 0, shot width, shot height).
    void selected(QRectF rect);
    void cancelled();
    // An area chosen in mode rect (drawn, or the last one offered), in shot pixels; emitted just
    // before selected.
    void areaConfirmed(QRectF rect);
    // Queued once the first frame has been painted, so that the window can then be moved over
    // the monitor without showing anything stale.
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildModeBar();
    void buildConfirmBar();
    void preselectWhole();
    void relayout();
    void sync();
    void syncBars();
    QRegion labelFootprint(const overlay::Shade& shade) const;
    overlay::Shade currentShade() const;

    void setMode(ShotMode mode);
    void startDrag(QPointF pos);
    void panUpdate(QPointF pos);
    void endDrag();
    void pointerMoved(QPointF pos);
    void escape();
    void enter();
    void confirm(const QRectF& rect);
    void confirmArea(const QRectF& rect);
    bool lastHintVisible() const;
    void full();
    void cancel();

    QImage picture_;
    double pictureWidth_;
    QPointF shotCursor_;
    std::vector<QRectF> windows_;
    bool windowsListed_ = true;
    bool wholeWanted_ = false;
    bool video_;

    ShotMode mode_;
    std::optional<QRectF> sel_;
    QPointF hover_;
    bool moved_ = false;
    overlay::Drag drag_ = overlay::Drag::none;
    QPointF dragStart_;
    QRectF dragRect_;
    double k_ = 1;
    std::optional<QPointF> pressedAt_;  // a left press still held, in mode window
    bool done_ = false;
    bool painted_ = false;

    overlay::Shade shade_;  // what was last asked to be painted
    overlay::SizeLabel label_;
    overlay::Pill* modeBar_;
    overlay::PillButton* rectButton_;
    overlay::PillButton* windowButton_;
    overlay::Pill* confirmBar_;

    std::optional<QRectF> lastArea_;  // shot pixels
    bool noLastArea_ = false;
    bool lastHintPainted_ = false;
    overlay::LastAreaHint lastHint_;
};

}  // namespace velto
