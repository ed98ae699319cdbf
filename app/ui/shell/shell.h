#pragma once

#include "flows/capture_controller.h"
#include "ui/overlay/select_page.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace velto {

class Editor;
class TitleBar;
class ToastStrip;

// The frame of the main window. In the home and editor stages it shows a column that lives as
// long as the window: the title bar on top and, below it, the home page or the editor. The
// overlay page of stage select and the record bar take the whole window instead. A page is built
// only when what it shows changes (the stage, the shot or the document): settings changes are
// followed by the pages themselves, so that they keep their state. The editor is kept, hidden,
// while a capture or a recording runs over its document, so that returning to that document finds
// the work as it was left. The shell owns Ctrl+N in the column and shows the controller's toasts,
// which belong to the column's stages only.
class Shell : public QWidget {
    Q_OBJECT
public:
    Shell(CaptureController& controller, QWidget* parent = nullptr,
          SelectPageFactory selectPage = makeSelectPage);

    // The home page or the editor in the column's stages; the overlay page or the record bar
    // otherwise.
    QWidget* page() const { return page_; }
    ToastStrip& toasts() { return *toasts_; }

private:
    // What makes a page differ from the one shown: a new shot or a new document gets a page with
    // fresh state.
    struct PageKey {
        Stage stage;
        qint64 identity;
        friend bool operator==(const PageKey&, const PageKey&) = default;
    };

    PageKey currentKey() const;
    void refresh();
    QWidget* buildColumn();
    QWidget* buildPage();
    QWidget* editorPage(const std::shared_ptr<EditorDoc>& doc);
    void retire(QWidget* page);
    void dropKeptEditor();
    void showToast(const QString& message, const std::optional<QString>& path);
    void openSettings();

    CaptureController& c_;
    SelectPageFactory selectPage_;
    TitleBar* titleBar_ = nullptr;
    QBoxLayout* pageSlot_ = nullptr;
    QWidget* column_;
    QPointer<QWidget> page_;
    // The editor of the document under a capture or a recording, waiting for its return.
    QPointer<Editor> keptEditor_;
    std::optional<PageKey> key_;
    ToastStrip* toasts_;
};

// Whether the stage shows the column (title bar and page) rather than a page of its own.
bool showsColumn(Stage stage);

// "Capture" for a document without a file, its file name otherwise; empty outside the editor.
QString shellTitle(const CaptureController& controller);

}  // namespace velto
