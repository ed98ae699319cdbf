#pragma once

#include "ui/editor/annot.h"

#include <QImage>

#include <vector>

namespace velto::editor {

// One state of the document: a picture and the annotations over it, oldest first. Steps share
// their picture (QImage is implicitly shared) and their annotation objects; no step copies pixels.
struct Step {
    QImage image;
    AnnotList annots;
    // Tells steps apart for caches of their drawing: unique for the process, set by History.
    quint64 id = 0;
    // Step marks burnt into image by a crop: numbering goes on from there.
    int burntMarks = 0;
};

// The linear undo history of one document. Every edit pushes a whole state; undo and redo only
// move the cursor. dirty tells whether a step was pushed since the last write to a file.
class History {
public:
    // One step holding image and no annotations; not dirty.
    explicit History(QImage image = {});

    const Step& current() const { return steps_[index_]; }
    int index() const { return index_; }
    int size() const { return int(steps_.size()); }
    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < size() - 1; }
    bool dirty() const { return dirty_; }
    // The step with this id was written to the file: clears dirty only while it is still the
    // current one, so edits made during a slow write keep the marker.
    void markSaved(quint64 step) {
        if (current().id == step) dirty_ = false;
    }

    // Drops the redo tail, appends step and makes it current; sets dirty.
    void push(Step step);
    // Pushes the current picture with the current annotations plus annot.
    void add(AnnotPtr annot);
    // Each returns whether the cursor moved; neither changes dirty.
    bool undo();
    bool redo();

private:
    std::vector<Step> steps_;
    int index_ = 0;
    bool dirty_ = false;
};

}  // namespace velto::editor
