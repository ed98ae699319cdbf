#pragma once

#include "ui/editor/tools.h"

#include <QWidget>

#include <array>
#include <vector>

namespace velto::editor {

class ActionButton;
class ColorSwatch;
class EditorSession;
class ToolButton;

// The editor's toolbar: tools, colours, widths, Undo and Redo on the left; the crop button (while
// it applies) and the output commands on the right. Rows are 56 units high; when the window is too
// narrow for one row, whole groups wrap onto further rows instead of losing a button. The
// commands show icons only in windows under 1380 units.
class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int compactBelow = 1380;

    EditorToolbar(EditorSession& session, QWidget* parent);

    // Follows the session's state: selections, Undo/Redo activity, crop button, Save marker.
    void refresh();
    void retranslate();

    ActionButton* copyButton() const { return copy_; }
    ActionButton* copyTextButton() const { return copyText_; }
    ActionButton* saveButton() const { return save_; }
    ActionButton* saveAsButton() const { return saveAs_; }
    ActionButton* tintoraButton() const { return tintora_; }
    ActionButton* cropButton() const { return crop_; }
    ToolButton* undoButton() const { return undo_; }
    ToolButton* redoButton() const { return redo_; }
    ToolButton* toolButton(int index) const { return tools_[index]; }
    ToolButton* widthButton(int index) const { return widths_[index]; }
    ColorSwatch* swatch(int index) const { return swatches_[index]; }

signals:
    void copyClicked();
    void copyTextClicked();
    void saveClicked();
    void saveAsClicked();
    void tintoraClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();

    EditorSession& session_;
    std::array<ToolButton*, allTools.size()> tools_{};
    std::array<ColorSwatch*, 6> swatches_{};
    std::array<ToolButton*, 3> widths_{};
    ToolButton* undo_ = nullptr;
    ToolButton* redo_ = nullptr;
    ActionButton* crop_ = nullptr;
    ActionButton* copy_ = nullptr;
    ActionButton* copyText_ = nullptr;
    ActionButton* save_ = nullptr;
    ActionButton* saveAs_ = nullptr;
    ActionButton* tintora_ = nullptr;
    std::vector<QLineF> separators_;
    bool cropRoom_ = false;  // the crop tool is chosen: its button's room is kept
};

}  // namespace velto::editor
