/*
 * Draws the caption buttons and connects them to the window that holds them. A click only asks the
 * window to change; the middle button's glyph and label are updated when the window reports its
 * new state to the event filter. The filter is installed on show, when the final window is known.
 * Each button runs its own tooltip timer, started and stopped by the mouse events.
 */
#include "window_buttons.h"

#include "settings/settings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolTip>

namespace velto {
namespace {

constexpr QSize captionSize(46, 40);
const QColor closeRed = QColor::fromRgba(0xFFE81123);

// The glyphs are drawn on a 10 × 10 box with hairline strokes, as the system draws its own.
void paintCaptionGlyph(QPainter& p, Caption::Glyph glyph, const QPointF& centre) {
    const QRectF box(centre.x() - 5, centre.y() - 5, 10, 10);
    switch (glyph) {
        case Caption::Glyph::minimize:
            p.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
            break;
        case Caption::Glyph::maximize:
            p.drawRect(box);
            break;
        case Caption::Glyph::restore: {
            // On a box from 0 to 10, the front window covers x 0 to 8 and y 2 to 10. The polyline
            // adds the visible edges of the one behind: (2,2), (2,0), (10,0), (10,8), (8,8).
            const QRectF front = box.adjusted(0, 2, -2, 0);
            p.drawRect(front);
            p.drawPolyline(QPolygonF(
                {QPointF(box.left() + 2, front.top()), QPointF(box.left() + 2, box.top()),
                 QPointF(box.right(), box.top()), QPointF(box.right(), front.bottom() - 2),
                 QPointF(front.right(), front.bottom() - 2)}));
            break;
        }
        case Caption::Glyph::close:
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomLeft());
            break;
    }
}

}  // namespace

Caption::Caption(Glyph glyph, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a mouse button is held, and moving over the button
    // would not restart the wait.
    setMouseTracking(true);
    rest_.setSingleShot(true);
    rest_.setInterval(toolTipDelayMs);
    connect(&rest_, &QTimer::timeout, this, &Caption::showLabel);
}

void Caption::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    update();
}

void Caption::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    // Replaces the text of a tooltip already open, for instance when a click turns Maximize into
    // Restore under the mouse. QToolTip::isVisible covers the whole application, so hovered_
    // limits this to the button under the mouse.
    if (QToolTip::isVisible() && hovered_) showLabel();
}

QSize Caption::sizeHint() const {
    return captionSize;
}

// The application's tooltips come sooner; these wait for their own timer instead.
bool Caption::event(QEvent* event) {
    // Reporting the event as handled keeps the standard tooltip from appearing before rest_ runs
    // out.
    if (event->type() == QEvent::ToolTip) return true;
    return QAbstractButton::event(event);
}

void Caption::showLabel() {
    // Passing the rectangle makes Qt hide the tooltip once the cursor leaves the button.
    if (hovered_) QToolTip::showText(QCursor::pos(), label_, this, rect());
}

void Caption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (hovered_ || isDown())
        p.fillRect(rect(), glyph_ == Glyph::close ? closeRed : QColor(255, 255, 255, 30));
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 1.0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The centre is taken in floating point: for 46 × 40 it is (23, 20), where QRect::center would
    // round to (22, 19).
    paintCaptionGlyph(p, glyph_, QRectF(rect()).center());
}

void Caption::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    rest_.start();
    update();
    QAbstractButton::enterEvent(event);
}

void Caption::leaveEvent(QEvent* event) {
    hovered_ = false;
    // Stops a pending label from appearing after the mouse has gone.
    rest_.stop();
    QToolTip::hideText();
    update();
    QAbstractButton::leaveEvent(event);
}

// Resting means not moving: each move starts the wait again until the label is up.
void Caption::mouseMoveEvent(QMouseEvent* event) {
    if (!QToolTip::isVisible()) rest_.start();
    QAbstractButton::mouseMoveEvent(event);
}

WindowButtons::WindowButtons(QWidget* parent)
    : QWidget(parent),
      minimize_(new Caption(Caption::Glyph::minimize, this)),
      maximize_(new Caption(Caption::Glyph::maximize, this)),
      close_(new Caption(Caption::Glyph::close, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (Caption* c : {minimize_, maximize_, close_}) row->addWidget(c);
    minimize_->setObjectName(QStringLiteral("minimize"));
    maximize_->setObjectName(QStringLiteral("maximize"));
    close_->setObjectName(QStringLiteral("close"));
    // The lambdas look up window() at the click, so they act on the current window even if the
    // buttons were moved after construction.
    connect(minimize_, &Caption::clicked, this, [this] { window()->showMinimized(); });
    connect(maximize_, &Caption::clicked, this, [this] {
        if (window()->isMaximized())
            window()->showNormal();
        else
            window()->showMaximized();
    });
    connect(close_, &Caption::clicked, this, [this] { window()->close(); });
    connect(&Settings::instance(), &Settings::changed, this, &WindowButtons::retranslate);
    retranslate();
}

void WindowButtons::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
}

// The buttons may be placed in their window after they were built: watch whichever window
// holds them once they are shown.
void WindowButtons::follow() {
    QWidget* top = window();
    // Showing again in the same window keeps the filter in place. window_ is a QPointer, so it
    // turns null if the old window is destroyed and there is then no filter to remove.
    if (top != window_) {
        if (window_) window_->removeEventFilter(this);
        window_ = top;
        window_->installEventFilter(this);
    }
    // Read on every show, because the state may have changed before the filter was there to see
    // it.
    setMaximized(window_->isMaximized());
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange)
        setMaximized(window_->isMaximized());
    // The event is only observed: the base class returns false, so the window still receives it.
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::setMaximized(bool maximized) {
    // Must be set before retranslate, which picks Restore or Maximize from it.
    maximized_ = maximized;
    maximize_->setGlyph(maximized ? Caption::Glyph::restore : Caption::Glyph::maximize);
    retranslate();
}

void WindowButtons::retranslate() {
    minimize_->setLabel(velto::tr("Réduire", "Minimize"));
    maximize_->setLabel(maximized_ ? velto::tr("Restaurer", "Restore")
                                   : velto::tr("Agrandir", "Maximize"));
    close_->setLabel(velto::tr("Fermer", "Close"));
}

}  // namespace velto
