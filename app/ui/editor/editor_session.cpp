/*
 * Holds what is being edited and turns drags, clicks and typed text into annotations in the
 * history. In a drag, down() starts a pending shape or a crop rectangle, move() reshapes it, and
 * up() adds the shape to the history or drops it when too small. Text takes another path: tap()
 * opens an entry, setText() stores what is typed and commitText() makes the label. State is
 * updated before changed() is emitted, so listeners can read it straight away.
 */
#include "ui/editor/editor_session.h"

#include "ui/editor/flatten.h"
#include "ui/editor/redaction.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace velto::editor {
namespace {

// In picture pixels, so zoom has no influence. Redactions are held to minBoxSide as well.
constexpr double minArrowLength = 4;
constexpr double minBoxSide = 3;
constexpr double minCropSide = 2;

}  // namespace

QRectF spanning(QPointF a, QPointF b) {
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

EditorSession::EditorSession(QImage image, QObject* parent)
    : QObject(parent), history_(std::move(image)) {}

void EditorSession::markSaved(quint64 step) {
    history_.markSaved(step);
    emit changed();
}

bool EditorSession::cropReady() const {
    return tool_ == Tool::crop && crop_ && crop_->width() > minCropSide;
}

void EditorSession::selectTool(Tool tool) {
    // An open entry is committed while the old tool is still set. Choosing the crop tool again
    // keeps its rectangle.
    commitText();
    tool_ = tool;
    if (tool != Tool::crop) crop_.reset();
    emit changed();
}

void EditorSession::selectColor(QRgb color) {
    color_ = color;
    emit changed();
}

void EditorSession::selectWidth(int index) {
    // The index also picks the redaction block size and the step mark diameter, so it must stay
    // valid for those tables too.
    widthIndex_ = std::clamp(index, 0, int(widthPresets.size()) - 1);
    emit changed();
}

QPointF EditorSession::clamped(QPointF at) const {
    const QSize size = current().image.size();
    // The far edges are included: on a picture 100 wide, x = 130 becomes 100, not 99, so a
    // rectangle can reach the border.
    return QPointF(std::clamp(at.x(), 0.0, double(size.width())),
                   std::clamp(at.y(), 0.0, double(size.height())));
}

void EditorSession::down(QPointF at) {
    pressAt_ = at;
    switch (tool_) {
        case Tool::pen:
            pending_ = std::make_shared<Stroke>(color_, width(), at, false);
            break;
        case Tool::marker:
            pending_ = std::make_shared<Stroke>(highlighterColor(color_),
                                                width() * highlighterWidthFactor, at, true);
            break;
        case Tool::arrow:
            pending_ = std::make_shared<Arrow>(color_, width(), at, at);
            break;
        case Tool::box:
            pending_ = std::make_shared<Box>(color_, width(), QRectF(at, QSizeF()));
            break;
        case Tool::redact:
            // Source and seed are fixed for the whole drag, since move() builds the redaction anew
            // each time from both. pending_ stays empty until the first move.
            redactSource_ = render(current());
            redactSeed_ = QRandomGenerator::system()->generate64();
            break;
        case Tool::steps:
            pending_ = stepMarkAt(at, nextStepNumber());
            break;
        case Tool::crop:
            cropStart_ = at;
            crop_ = QRectF(at, QSizeF());
            break;
        case Tool::text:
            return;
    }
    emit changed();
}

void EditorSession::move(QPointF at) {
    const QPointF q = clamped(at);
    // The pending shape's kind decides, not the tool, and colour and width are taken from the
    // shape itself, so a style chosen during a drag does not alter it. A stroke grows in place;
    // the others are replaced.
    if (auto* s = dynamic_cast<Stroke*>(pending_.get())) {
        s->points.push_back(q);
    } else if (auto* a = dynamic_cast<Arrow*>(pending_.get())) {
        pending_ = std::make_shared<Arrow>(a->color, a->width, a->from, q);
    } else if (auto* b = dynamic_cast<Box*>(pending_.get())) {
        pending_ = std::make_shared<Box>(b->color, b->width, spanning(pressAt_, q));
    } else if (auto* m = dynamic_cast<StepMark*>(pending_.get())) {
        pending_ = stepMarkAt(q, m->number);
    } else if (tool_ == Tool::redact && !redactSource_.isNull()) {
        pending_ = redactionOf(redactSource_, spanning(pressAt_, q), redactBlocks[widthIndex_],
                               redactSeed_);
    } else if (!pending_ && tool_ == Tool::crop && cropStart_) {
        crop_ = spanning(*cropStart_, q);
    } else {
        return;
    }
    emit changed();
}

void EditorSession::up() {
    // Emptied before add() emits changed(), so the shape is not seen both as pending and in the
    // history.
    std::shared_ptr<Annot> done = std::exchange(pending_, nullptr);
    cropStart_.reset();
    redactSource_ = QImage();
    // False after a crop drag, or a redaction pressed but never moved. Strokes and step marks are
    // kept at any size.
    bool keep = bool(done);
    if (auto* a = dynamic_cast<Arrow*>(done.get())) {
        const QPointF d = a->to - a->from;
        // An arrow of 3 by 3 (length 4.2) stays, one of 2 by 3 (3.6) is dropped.
        keep = std::hypot(d.x(), d.y()) >= minArrowLength;
    } else if (auto* b = dynamic_cast<Box*>(done.get())) {
        keep = b->rect.width() >= minBoxSide && b->rect.height() >= minBoxSide;
    } else if (auto* r = dynamic_cast<Redact*>(done.get())) {
        keep = r->rect.width() >= minBoxSide && r->rect.height() >= minBoxSide;
    }
    if (keep)
        add(std::move(done));
    else
        emit changed();
}

int EditorSession::nextStepNumber() const {
    const Step& now = current();
    // With 2 marks burnt in and 3 still annotations, the next is 6.
    return now.burntMarks + 1 +
           int(std::count_if(now.annots.begin(), now.annots.end(), [](const AnnotPtr& a) {
               return dynamic_cast<const StepMark*>(a.get()) != nullptr;
           }));
}

std::shared_ptr<Annot> EditorSession::stepMarkAt(QPointF at, int number) const {
    return std::make_shared<StepMark>(color_, stepDiameters[widthIndex_], clamped(at), number);
}

void EditorSession::tap(QPointF at) {
    if (tool_ == Tool::steps) {
        add(stepMarkAt(at, nextStepNumber()));
        return;
    }
    if (tool_ != Tool::text) return;
    // Clicking elsewhere keeps the text typed so far as a label before the new entry opens.
    commitText();
    textAt_ = at;
    text_.clear();
    emit changed();
    emit textOpened();
}

void EditorSession::commitText() {
    if (!textAt_) return;
    const QPointF at = *textAt_;
    const QString text = text_.trimmed();
    // Closed before add() emits changed(), so listeners already see no entry and a nested
    // commitText() returns at once. The position and text were copied above for that reason.
    textAt_.reset();
    text_.clear();
    if (!text.isEmpty())
        add(std::make_shared<Label>(color_, width(), at, text));
    else
        emit changed();
    emit textClosed();
}

void EditorSession::add(AnnotPtr annot) {
    history_.add(std::move(annot));
    emit changed();
}

void EditorSession::undo() {
    // Typed text enters the history before the step back is taken.
    commitText();
    if (history_.undo()) emit changed();
}

void EditorSession::redo() {
    if (history_.redo()) emit changed();
}

bool EditorSession::applyCrop() {
    if (!crop_ || crop_->width() < minCropSide || crop_->height() < minCropSide) return false;
    QImage picture = cropPicture(current(), *crop_);
    // Counted before the push, while current() is still the uncropped step. The new step has no
    // annotations, so the count carries the numbering on: 2 burnt in and 3 live give 5, and the
    // next mark is 6.
    const int marks = nextStepNumber() - 1;
    crop_.reset();
    history_.push(Step{std::move(picture), {}, 0, marks});
    tool_ = Tool::pen;
    emit changed();
    return true;
}

void EditorSession::escape() {
    crop_.reset();
    // Without a start point, the remaining moves of an interrupted crop drag are ignored.
    cropStart_.reset();
    if (tool_ == Tool::crop) tool_ = Tool::pen;
    emit changed();
}

}  // namespace velto::editor
