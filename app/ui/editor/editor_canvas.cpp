/*
 * Shows the session's current picture and turns the mouse into session calls. refresh() computes
 * the mapping that painting, the pointer handlers and the text entry then share, so it has to run
 * after a change of picture or tool; a resize runs it by itself. A press is only remembered: once
 * the pointer has travelled far enough it becomes down(), move() and up() on the session,
 * otherwise the release becomes tap().
 */
#include "ui/editor/editor_canvas.h"

#include "theme/app_theme.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/text_entry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace velto::editor {
namespace {

// A soft shadow: rings of fading black around the picture.
void paintShadow(QPainter& p, const QRectF& picture) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    constexpr int steps = 12;
    // The widest ring comes first and the rings overlap, so the black adds up towards the picture:
    // alpha is 4 at i = 12 and 15 at i = 1. The shift of 4 lets the shadow fall a little below.
    for (int i = steps; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 4 + (steps - i)));
        p.drawRoundedRect(picture.adjusted(-i, -i + 4, i, i + 4), i, i);
    }
    p.restore();
}

}  // namespace

EditorCanvas::EditorCanvas(EditorSession& session, QWidget* parent)
    : QWidget(parent), session_(session), entry_(new TextEntry(this)) {
    setObjectName(QStringLiteral("editorCanvas"));
    setMouseTracking(false);
    entry_->hide();
    connect(entry_, &QLineEdit::textChanged, this,
            [this](const QString& t) { session_.setText(t); });
    connect(entry_, &TextEntry::submitted, this, [this] { session_.commitText(); });
    // The field takes the keyboard once it has been laid out and shown.
    connect(&session_, &EditorSession::textOpened, this, [this] {
        // The entry is the timer's context, so the call is dropped if the entry is destroyed
        // first; the visibility test covers an entry closed again before the timer fires.
        QTimer::singleShot(0, entry_, [this] {
            if (entry_->isVisible()) entry_->setFocus(Qt::MouseFocusReason);
        });
    });
    refresh();
}

void EditorCanvas::refresh() {
    mapping_ = ViewMapping::fit(size(), devicePixelRatioF(), session_.current().image.size());
    setCursor(session_.tool() == Tool::text ? Qt::IBeamCursor : Qt::CrossCursor);
    syncEntry();
    update();
}

void EditorCanvas::syncEntry() {
    const auto& at = session_.textAt();
    if (!at) {
        entry_->hide();
        return;
    }
    // While the user types, the session already holds the same text. Setting it again would send
    // the cursor to the end.
    if (entry_->text() != session_.text()) entry_->setText(session_.text());
    entry_->restyle(labelFontSize(session_.width()) / mapping_.dpr * mapping_.scale,
                    session_.color());
    entry_->placeAt(mapping_.toView(*at));
    entry_->show();
}

void EditorCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void EditorCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Accent::workspace());
    const Step& step = session_.current();
    // Picture pixels to logical view units: 2000 pixels at dpr 2 and scale 0.5 are shown 500 wide.
    // syncEntry() converts the font size the same way.
    const QRectF shown(mapping_.origin, QSizeF(step.image.size()) / mapping_.dpr * mapping_.scale);
    paintShadow(p, shown);
    CanvasScene scene{&step,           session_.pending(), std::nullopt,
                      mapping_.origin, mapping_.factor(),  mapping_.dpr};
    if (session_.tool() == Tool::crop) scene.crop = session_.crop();
    paintCanvas(p, scene, cache_);
}

void EditorCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    pressed_ = true;
    dragging_ = false;
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    if (!dragging_) {
        // The distance is |dx| + |dy|: with a threshold of 10, 6 across and 3 down is still a
        // click.
        if ((event->position() - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
        // The drag starts from the press point, not from where the threshold was crossed, so a
        // shape begins where the button went down.
        if (session_.tool() != Tool::text) session_.down(mapping_.toImage(pressAt_));
    }
    if (session_.tool() != Tool::text) session_.move(mapping_.toImage(event->position()));
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        // A drag with the text tool reaches neither up() nor tap(), so it opens no entry.
        if (session_.tool() != Tool::text) session_.up();
        return;
    }
    session_.tap(mapping_.toImage(event->position()));
}

}  // namespace velto::editor
