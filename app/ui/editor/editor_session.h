#pragma once

#include "ui/editor/annot.h"
#include "ui/editor/history.h"
#include "ui/editor/tools.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

namespace velto::editor {

// The editing state of one document: the history, the chosen tool and style, the annotation
// being drawn, the crop rectangle and the open text entry. Positions are picture pixels; the
// canvas maps pointer positions before calling in. changed() asks for a redraw.
class EditorSession : public QObject {
    Q_OBJECT
public:
    explicit EditorSession(QImage image, QObject* parent = nullptr);

    const History& history() const { return history_; }
    const Step& current() const { return history_.current(); }
    bool dirty() const { return history_.dirty(); }
    // The step with this id was written to the document's file.
    void markSaved(quint64 step);

    Tool tool() const { return tool_; }
    QRgb color() const { return color_; }
    int widthIndex() const { return widthIndex_; }
    double width() const { return widthPresets[widthIndex_]; }
    const Annot* pending() const { return pending_.get(); }
    const std::optional<QRectF>& crop() const { return crop_; }
    // Where the open text entry sits; none when no entry is open.
    const std::optional<QPointF>& textAt() const { return textAt_; }
    const QString& text() const { return text_; }
    // The crop button is offered with the crop tool once the rectangle is over 2 pixels wide.
    bool cropReady() const;

    void selectTool(Tool tool);
    void selectColor(QRgb color);
    void selectWidth(int index);

    // A drag with a drawing tool or the crop tool; the press point may lie beside the picture,
    // later points are held on it.
    void down(QPointF at);
    void move(QPointF at);
    void up();
    // A click without a drag: opens a text entry with the text tool, places a step mark with the
    // steps tool.
    void tap(QPointF at);

    // The entry's text as typed; committed by commitText.
    void setText(const QString& text) { text_ = text; }
    // Closes the open entry, adding its trimmed text as a label when there is any.
    void commitText();

    void undo();  // commits the open entry first
    void redo();  // leaves the entry open
    // The number the next step mark gets: one more than those made before, burnt in or not.
    int nextStepNumber() const;

    // Flattens and cuts the current state to the crop rectangle; false when there is none or it
    // is under 2 × 2 pixels.
    bool applyCrop();
    // Clears the crop rectangle; with the crop tool, goes back to the pen.
    void escape();

signals:
    void changed();
    // An entry was opened at textAt(): it wants the keyboard once shown.
    void textOpened();
    // The entry closed: the keyboard goes back to the editor.
    void textClosed();

private:
    void add(AnnotPtr annot);
    QPointF clamped(QPointF at) const;
    std::shared_ptr<Annot> stepMarkAt(QPointF at, int number) const;

    History history_;
    Tool tool_ = Tool::pen;
    QRgb color_ = palette[0];
    int widthIndex_ = 1;
    std::shared_ptr<Annot> pending_;
    QPointF pressAt_;
    std::optional<QRectF> crop_;
    std::optional<QPointF> cropStart_;
    // While a redaction is dragged: the picture as it is, flattened once at the press, and the
    // seed of its blocks' offsets.
    QImage redactSource_;
    quint64 redactSeed_ = 0;
    std::optional<QPointF> textAt_;
    QString text_;
};

// The rectangle spanning two points, in any drag direction.
QRectF spanning(QPointF a, QPointF b);

}  // namespace velto::editor
