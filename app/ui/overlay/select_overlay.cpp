/*
 * Lets the user pick an area, a window or everything on a still picture of the screen, and reports
 * one outcome, in shot pixels. Pointer and key handlers change the mode, selection, drag or
 * pointer position and then call sync, which compares the shade this state asks for with the one
 * last stored, repaints the difference and updates the bars. The selection and the pointer are
 * held in view units; k_ links them to shot pixels. Once done_ is set, by a confirmation or a
 * cancellation, no second outcome is emitted.
 */
#include "select_overlay.h"

#include "settings/settings.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/pill_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

using overlay::Drag;
using overlay::Icon;
using overlay::PillButton;

namespace {

constexpr double modeBarTop = 14;
constexpr double noticeGap = 12;  // between the mode bar and the notice below it

// Full screen is an immediate action here, not a mode to stay in, so a saved full mode opens as
// the area mode. A video ignores the saved mode.
ShotMode initialMode(bool video) {
    if (video) return ShotMode::rect;
    const ShotMode saved = Settings::instance().mode();
    return saved == ShotMode::full ? ShotMode::rect : saved;
}

}  // namespace

SelectOverlay::SelectOverlay(const Shot& shot, QImage picture, bool video, QWidget* parent)
    : QWidget(parent),
      picture_(std::move(picture)),
      pictureWidth_(picture_.isNull() ? double(shot.w()) : double(picture_.width())),
      shotCursor_(shot.cursor()),
      windows_(shot.windows()),
      windowsListed_(shot.windowsListed()),
      video_(video),
      mode_(initialMode(video)),
      hover_(shotCursor_),
      label_(*this),
      lastHint_(*this) {
    setObjectName(QStringLiteral("selectOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent covers the whole widget, with the picture or with black, so Qt need not clear it
    // first. A paint path that left pixels out would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildModeBar();
    buildConfirmBar();
    // The overlay's size comes with its first layout: the selection waits for it.
    if (mode_ == ShotMode::window && !windowsListed_) {
        mode_ = ShotMode::rect;
        wholeWanted_ = true;
    }
    shade_ = currentShade();
    syncBars();
}

void SelectOverlay::buildModeBar() {
    modeBar_ = new overlay::Pill(this);
    modeBar_->setObjectName(QStringLiteral("modeBar"));
    const QString area = video_ ? velto::tr("Zone", "Area") : QStringLiteral("Rectangle");
    rectButton_ = modeBar_->addButton(Icon::area, area);
    rectButton_->setObjectName(QStringLiteral("rectMode"));
    connect(rectButton_, &PillButton::clicked, this, [this] { setMode(ShotMode::rect); });
    windowButton_ = modeBar_->addButton(Icon::window, velto::tr("Fenêtre", "Window"));
    windowButton_->setObjectName(QStringLiteral("windowMode"));
    connect(windowButton_, &PillButton::clicked, this, [this] { setMode(ShotMode::window); });
    if (!windowsListed_)
        windowButton_->setToolTip(velto::tr(
            "Wayland ne donne à aucun programme la liste des fenêtres : la zone est utilisée, avec "
            "tout l'écran présélectionné.",
            "Wayland gives no program the list of windows: the area mode is used, with the whole "
            "monitor preselected."));
    PillButton* whole =
        modeBar_->addButton(Icon::fullScreen, velto::tr("Plein écran", "Full screen"));
    whole->setObjectName(QStringLiteral("fullScreen"));
    connect(whole, &PillButton::clicked, this, &SelectOverlay::full);
    modeBar_->addDivider();
    PillButton* close = modeBar_->addButton(Icon::close, QString());
    close->setObjectName(QStringLiteral("cancel"));
    close->setToolTip(velto::tr("Annuler (Échap)", "Cancel (Esc)"));
    connect(close, &PillButton::clicked, this, &SelectOverlay::cancel);
    modeBar_->adjustSize();
}

void SelectOverlay::buildConfirmBar() {
    confirmBar_ = new overlay::Pill(this);
    confirmBar_->setObjectName(QStringLiteral("confirmBar"));
    const QString take =
        video_ ? velto::tr("Enregistrer", "Record") : velto::tr("Capturer", "Capture");
    PillButton* ok = confirmBar_->addButton(Icon::check, take);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setPrimary(true);
    connect(ok, &PillButton::clicked, this, [this] {
        if (sel_) confirmArea(*sel_);
    });
    PillButton* redo = confirmBar_->addButton(Icon::close, velto::tr("Refaire", "Redo"));
    redo->setObjectName(QStringLiteral("redo"));
    // Only the selection is dropped; sync then hides this bar and brings the cross back. A last
    // area withdrawn by a drag does not return.
    connect(redo, &PillButton::clicked, this, [this] {
        sel_.reset();
        sync();
    });
    confirmBar_->adjustSize();
    confirmBar_->hide();
}

// In window mode nothing is stored: the window under the pointer is looked up afresh each time, so
// the highlight follows hover_.
std::optional<QRectF> SelectOverlay::highlighted() const {
    if (mode_ == ShotMode::window) return overlay::windowAt(windows_, k_, hover_);
    return sel_;
}

// The cross and the handles exclude each other: the cross helps to start an area, the handles
// change one that exists.
overlay::Shade SelectOverlay::currentShade() const {
    const bool rect = mode_ == ShotMode::rect;
    overlay::Shade shade{.rect = highlighted(),
                         .handles = rect && sel_.has_value(),
                         .cross = std::nullopt,
                         .accent = Settings::instance().color()};
    if (rect && !sel_) shade.cross = hover_;
    return shade;
}

// Everything scales with the overlay, so a new size repaints it all.
void SelectOverlay::relayout() {
    // Picture pixels per view unit: a picture 3840 wide in an overlay 1920 wide gives 2. A width
    // of 0 leaves the old value, as k_ is also used as a divisor.
    if (width() > 0) k_ = pictureWidth_ / width();
    if (wholeWanted_ && width() > 0) {
        // Cleared first, so that a later resize does not put the whole overlay back over the
        // user's own selection.
        wholeWanted_ = false;
        preselectWhole();
    }
    // Until the pointer first moves, its position is the one recorded with the shot, converted
    // again at each new size: with k_ at 2, (800, 600) becomes (400, 300).
    if (!moved_) hover_ = shotCursor_ / k_;
    const double barWidth = modeBar_->body().width();
    modeBar_->moveBodyTo({(width() - barWidth) / 2, modeBarTop});
    shade_ = currentShade();
    syncBars();
    update();
}

QRegion SelectOverlay::labelFootprint(const overlay::Shade& shade) const {
    if (!shade.rect) return {};
    return label_.box(*shade.rect, k_, width()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Repaints only what differs between the shade on screen and the one the state asks for.
void SelectOverlay::sync() {
    const overlay::Shade next = currentShade();
    // The hint is not part of the shade, so its appearing or vanishing is tracked separately;
    // otherwise a change in it alone would repaint nothing.
    if (lastHintVisible() != lastHintPainted_) {
        lastHintPainted_ = !lastHintPainted_;
        update();
    }
    if (next != shade_) {
        // The old footprint is needed to erase and the new one to draw. The size label can lie
        // outside the shade's own footprint, so it is added for both.
        QRegion dirty = overlay::ShadePainter::footprint(size(), shade_) +
                        overlay::ShadePainter::footprint(size(), next) + labelFootprint(shade_) +
                        labelFootprint(next);
        if (next.accent != shade_.accent) dirty = rect();
        shade_ = next;
        update(dirty);
    }
    syncBars();
}

void SelectOverlay::syncBars() {
    const bool shown = !picture_.isNull();
    modeBar_->setVisible(shown);
    rectButton_->setSelected(mode_ == ShotMode::rect);
    windowButton_->setSelected(mode_ == ShotMode::window);
    // The bar waits until the drag is over, so it neither chases the changing area nor gets in the
    // pointer's way.
    const bool confirming = shown && mode_ == ShotMode::rect && sel_ && drag_ == Drag::none;
    if (confirming) confirmBar_->moveBodyTo(overlay::confirmBarPos(*sel_, size()));
    confirmBar_->setVisible(confirming);
    Qt::CursorShape shape = Qt::PointingHandCursor;
    // During a drag the cursor keeps the shape of the drag that was begun, even when the pointer
    // passes over another handle or leaves the area.
    if (mode_ == ShotMode::rect)
        shape = overlay::cursorFor(drag_ != Drag::none ? drag_ : overlay::hitTest(sel_, hover_));
    if (cursor().shape() != shape) setCursor(shape);
}

void SelectOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), Qt::black);
    } else {
        p.drawImage(QRectF(rect()), picture_);
        overlay::ShadePainter::paint(p, size(), shade_);
        if (shade_.rect) label_.paint(p, *shade_.rect, k_, width());
        if (const auto last = lastAreaShown()) lastHint_.paint(p, *last, size());
        if (noLastArea_ && lastHintVisible())
            lastHint_.paintNotice(p, size(), modeBarTop + modeBar_->body().height() + noticeGap);
    }
    // Announced once, after the first paint, even if that one was only black. The queued call lets
    // paintEvent return before any receiver runs.
    if (painted_) return;
    painted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { emit firstFramePainted(); }, Qt::QueuedConnection);
}

void SelectOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SelectOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// Without a window list the window mode has nothing to offer: the area mode starts from the
// whole monitor, which the user can take as it is or shrink.
void SelectOverlay::preselectWhole() {
    mode_ = ShotMode::rect;
    sel_ = QRectF(0, 0, width(), height());
}

void SelectOverlay::setMode(ShotMode mode) {
    if (done_) return;
    if (mode == ShotMode::window && !windowsListed_) {
        preselectWhole();
        drag_ = Drag::none;
        sync();
        return;
    }
    mode_ = mode;
    // Window mode relies on sel_ being empty, as enter and lastAreaShown look at it. Choosing the
    // area mode again while in it keeps the selection.
    if (mode == ShotMode::window) sel_.reset();
    drag_ = Drag::none;
    sync();
}

void SelectOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || done_ || picture_.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // An area starts at the press, but a window is chosen only on release, so the press position
    // is just remembered.
    if (mode_ == ShotMode::rect)
        startDrag(event->position());
    else
        pressedAt_ = event->position();
}

void SelectOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (done_) return;
    if (drag_ != Drag::none && (event->buttons() & Qt::LeftButton)) {
        panUpdate(event->position());
        return;
    }
    endDrag();  // its release went elsewhere (the grab was lost): end it now
    pointerMoved(event->position());
}

// In mode window a press and release in about the same place is a click on the window there.
void SelectOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || done_) return;
    if (mode_ == ShotMode::rect) {
        endDrag();
        return;
    }
    // A release without a remembered press, such as one begun elsewhere, chooses nothing.
    if (!pressedAt_) return;
    const QPointF pos = event->position();
    // The distance is the sum of both axes: with a limit of 10, a move of 3 across and 4 down
    // counts 7 and is a click, while 6 and 5 count 11 and are not.
    const bool click = (pos - *pressedAt_).manhattanLength() < QApplication::startDragDistance();
    pressedAt_.reset();
    if (!click) return;
    pointerMoved(pos);
    if (const auto window = overlay::windowAt(windows_, k_, pos)) confirm(*window);
}

// Qt delivers the second of two quick presses here instead of as a press. Inside the selection it
// confirms; anywhere else it is passed on as a press, or a drag started quickly after a click
// would be lost.
void SelectOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const bool inside = sel_ && overlay::containsHalfOpen(*sel_, pos);
    if (event->button() == Qt::LeftButton && mode_ == ShotMode::rect && inside && !done_) {
        drag_ = Drag::none;
        confirmArea(*sel_);
        return;
    }
    mousePressEvent(event);
}

void SelectOverlay::pointerMoved(QPointF pos) {
    moved_ = true;
    hover_ = pos;
    sync();
}

void SelectOverlay::startDrag(QPointF pos) {
    dragStart_ = pos;
    drag_ = overlay::hitTest(sel_, pos);
    // The selection as it was at the press: panUpdate computes each candidate from this rectangle
    // and the start point, so moves do not add up errors.
    dragRect_ = sel_.value_or(QRectF(0, 0, 0, 0));
    sync();
}

void SelectOverlay::panUpdate(QPointF pos) {
    moved_ = true;
    hover_ = pos;
    sel_ = overlay::dragCandidate(drag_, dragRect_, dragStart_, pos, size());
    // Drawing an area withdraws both the offer and the notice until offerLastArea or
    // showNoLastArea is called again.
    lastArea_.reset();
    noLastArea_ = false;
    sync();
}

void SelectOverlay::endDrag() {
    if (drag_ == Drag::none) return;
    drag_ = Drag::none;
    // Checked only when the drag ends, so that an area may pass through a tiny size while it is
    // being drawn.
    if (sel_ && overlay::tooSmall(*sel_)) sel_.reset();
    sync();
}

void SelectOverlay::keyPressEvent(QKeyEvent* event) {
    // Without the auto-repeat check, holding Escape would clear the selection and then cancel the
    // whole overlay.
    if (event->isAutoRepeat() || done_) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
            escape();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enter();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Escape goes back one step at a time: with an area selected it only drops that area, and the next
// press cancels.
void SelectOverlay::escape() {
    if (mode_ == ShotMode::rect && sel_) {
        sel_.reset();
        drag_ = Drag::none;
        sync();
        return;
    }
    cancel();
}

// Takes the most specific choice at hand: the selection, then the last area while it is offered,
// then everything. In window mode the first two are absent, so Enter takes the whole overlay.
void SelectOverlay::enter() {
    if (sel_)
        confirmArea(*sel_);
    else if (const auto last = lastAreaShown())
        confirmArea(*last);
    else
        full();
}

void SelectOverlay::confirm(const QRectF& rect) {
    if (done_) return;
    done_ = true;
    emit selected(overlay::toShotPixels(rect, k_));
}

void SelectOverlay::confirmArea(const QRectF& rect) {
    if (done_) return;
    // Emitted before confirm sets done_ and emits selected, so receivers learn of the area first.
    // Windows and the full screen button go straight to confirm and do not announce an area.
    emit areaConfirmed(overlay::toShotPixels(rect, k_));
    confirm(rect);
}

// The rectangle is in shot pixels, unlike sel_. Offer and notice replace each other, so at most
// one is set.
void SelectOverlay::offerLastArea(const QRectF& rect) {
    lastArea_ = rect;
    noLastArea_ = false;
    sync();
}

void SelectOverlay::showNoLastArea() {
    lastArea_.reset();
    noLastArea_ = true;
    sync();
}

std::optional<QRectF> SelectOverlay::lastAreaShown() const {
    if (!lastArea_ || mode_ != ShotMode::rect || sel_ || picture_.isNull()) return std::nullopt;
    // Converted at each use, so the offer follows a resize: with k_ at 2, an area of 800 by 600 at
    // (200, 100) shows as 400 by 300 at (100, 50).
    return QRectF(lastArea_->topLeft() / k_, lastArea_->size() / k_);
}

bool SelectOverlay::lastHintVisible() const {
    if (mode_ != ShotMode::rect || sel_ || picture_.isNull()) return false;
    return lastArea_.has_value() || noLastArea_;
}

void SelectOverlay::full() {
    confirm(QRectF(0, 0, width(), height()));
}

void SelectOverlay::cancel() {
    if (done_) return;
    done_ = true;
    emit cancelled();
}

}  // namespace velto
