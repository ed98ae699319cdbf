#pragma once

#include "ui/editor/canvas_painter.h"
#include "ui/editor/view_mapping.h"

#include <QWidget>

namespace velto::editor {

class EditorSession;
class TextEntry;

// The area below the toolbar: the current state fitted and centred on the workspace colour with
// a soft shadow, pointer input turned into drags, clicks and context-menu requests (positions
// mapped to picture pixels), and the floating text entry.
class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    EditorCanvas(EditorSession& session, QWidget* parent);

    const ViewMapping& mapping() const { return mapping_; }
    TextEntry* textEntry() const { return entry_; }
    // Follows the session: mapping, cursor, the entry's place and style.
    void refresh();

signals:
    void contextMenuRequested(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncEntry();

    EditorSession& session_;
    TextEntry* entry_;
    ViewMapping mapping_;
    CanvasCache cache_;
    QPointF pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace velto::editor
