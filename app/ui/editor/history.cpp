/*
 * Moves a cursor along a list of states that is never empty: the constructor stores the first one
 * and push() keeps everything up to the cursor, so current() can index without a check.
 */
#include "ui/editor/history.h"

namespace velto::editor {
namespace {

quint64 nextStepId() {
    static quint64 last = 0;
    return ++last;
}

}  // namespace

History::History(QImage image) {
    steps_.push_back(Step{std::move(image), {}, nextStepId()});
}

void History::push(Step step) {
    steps_.erase(steps_.begin() + index_ + 1, steps_.end());
    step.id = nextStepId();
    steps_.push_back(std::move(step));
    index_ = size() - 1;
    dirty_ = true;
}

void History::add(AnnotPtr annot) {
    const Step& now = current();
    AnnotList annots;
    annots.reserve(now.annots.size() + 1);
    annots = now.annots;
    annots.push_back(std::move(annot));
    // The new Step is complete before push() erases or reallocates steps_, which may leave now
    // dangling; push() replaces the id 0.
    push(Step{now.image, std::move(annots), 0, now.burntMarks});
}

bool History::undo() {
    if (!canUndo()) return false;
    --index_;
    return true;
}

bool History::redo() {
    if (!canRedo()) return false;
    ++index_;
    return true;
}

}  // namespace velto::editor
