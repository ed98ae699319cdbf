#pragma once

#include "flows/editor_doc.h"
#include "ui/editor/save_dialog.h"

#include <QWidget>

#include <memory>

class QMenu;
class QShortcut;

namespace velto {

class CaptureController;

namespace editor {
class EditorCanvas;
class EditorOutput;
class EditorSession;
class EditorToolbar;
class TextCopy;
}  // namespace editor

// The editor page: the toolbar over the canvas area, the shortcuts and the canvas's context
// menu, on one document. Built once per document object; it restyles and retranslates itself in
// place when the settings change, and takes the keyboard focus when shown.
class Editor : public QWidget {
    Q_OBJECT
public:
    Editor(CaptureController& controller, std::shared_ptr<EditorDoc> doc, QWidget* parent);
    ~Editor() override;

    const std::shared_ptr<EditorDoc>& doc() const { return doc_; }
    editor::EditorSession& session() const { return *session_; }
    editor::EditorToolbar* toolbar() const { return toolbar_; }
    editor::EditorCanvas* canvas() const { return canvas_; }
    editor::EditorOutput& output() const { return *output_; }
    editor::TextCopy& textCopy() const { return *textCopy_; }
    // Seams for tests: the save dialog's answer and how the context menu is asked (it returns
    // the chosen key, or an empty string when dismissed).
    void setSaveDialog(editor::SaveDialog dialog);
    using MenuRunner = std::function<QString(QMenu& menu, QPoint globalPos)>;
    void setMenuRunner(MenuRunner runner) { runMenu_ = std::move(runner); }

    // The keys of the context menu's items as it would show them now.
    QStringList menuKeys() const;

    // The page is no longer wanted: it goes once the output under way has finished its work on
    // the document (file name, toast, hand-over); commands still waiting are dropped.
    void retire();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildShortcuts();
    void copyText();
    void onSessionChanged();
    void retranslate();
    void showContextMenu(QPoint globalPos);
    void runMenuChoice(const QString& key);

    CaptureController& controller_;
    std::shared_ptr<EditorDoc> doc_;
    editor::EditorSession* session_;
    editor::EditorToolbar* toolbar_;
    editor::EditorCanvas* canvas_;
    editor::EditorOutput* output_;
    editor::TextCopy* textCopy_;
    QShortcut* cropShortcut_ = nullptr;
    QShortcut* cropPadShortcut_ = nullptr;
    MenuRunner runMenu_;
};

}  // namespace velto
