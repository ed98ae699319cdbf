#include "shell.h"

#include "flows/detached_flow.h"
#include "popup_dismissal.h"
#include "toast_strip.h"
#include "ui/editor/editor.h"
#include "ui/editor/editor_session.h"
#include "ui/home/home_page.h"
#include "ui/record_bar/record_bar.h"
#include "ui/side_bar/sidebar.h"
#include "ui/title_bar/settings_dialog.h"
#include "ui/title_bar/title_bar.h"
#include "window_frame_controls.h"

#include <QFileInfo>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace velto {

bool showsColumn(Stage stage) {
    return stage == Stage::home || stage == Stage::editor;
}

QString shellTitle(const CaptureController& c) {
    if (c.stage() != Stage::editor) return {};
    const auto& doc = c.doc();
    if (!doc || !doc->file) return QStringLiteral("Capture");
    return QFileInfo(*doc->file).fileName();
}

Shell::Shell(CaptureController& c, QWidget* parent, SelectPageFactory selectPage)
    : QWidget(parent), c_(c), selectPage_(std::move(selectPage)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    column_ = buildColumn();
    layout->addWidget(column_);
    toasts_ = new ToastStrip(*this);
    connect(&c_, &CaptureController::changed, this, &Shell::refresh);
    // A flow about to hide the window must not run under a menu or a dialog of a page: one
    // would block the overlay, and the page under it may be gone when it returns.
    connect(&c_, &CaptureController::aboutToHide, this, &dismissPopupsAndDialogs);
    connect(&c_, &CaptureController::toasts, this, &Shell::showToast, Qt::QueuedConnection);
    refresh();
}

// The title bar, the side bar and the frame controls live as long as the window; only the page
// beside the side bar changes. Ctrl+N belongs to the column: it acts only while the focus is
// inside it, so neither the overlay nor the record bar knows it.
QWidget* Shell::buildColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleBar_ = new TitleBar(column);
    connect(titleBar_, &TitleBar::newRequested, this,
            [this] { runDetached(c_.newImage(), "screenshot"); });
    connect(titleBar_, &TitleBar::homeRequested, this, [this] { c_.goHome(); });
    connect(titleBar_, &TitleBar::settingsRequested, this, &Shell::openSettings);
    layout->addWidget(titleBar_);
    pageSlot_ = new QHBoxLayout;
    pageSlot_->setContentsMargins(0, 0, 0, 0);
    pageSlot_->setSpacing(0);
    pageSlot_->addWidget(new SideBarFrame(column));
    layout->addLayout(pageSlot_, 1);
    new WindowFrameControls(column, titleBar_->dragArea());
    auto* newShot = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), column);
    newShot->setContext(Qt::WidgetWithChildrenShortcut);
    connect(newShot, &QShortcut::activated, this,
            [this] { runDetached(c_.newImage(), "screenshot"); });
    return column;
}

Shell::PageKey Shell::currentKey() const {
    switch (c_.stage()) {
        case Stage::select:
            return {Stage::select, c_.shotImage().cacheKey()};
        case Stage::editor:
            return {Stage::editor, qint64(reinterpret_cast<quintptr>(c_.doc().get()))};
        default:
            return {c_.stage(), 0};
    }
}

// Every notification updates what the column shows in place; only a new key builds a page. The
// old page may be running the signal that changed the stage: it goes once that is over.
void Shell::refresh() {
    const Stage stage = c_.stage();
    titleBar_->setTitle(shellTitle(c_));
    titleBar_->setHomeAvailable(stage == Stage::editor);
    toasts_->setAllowed(showsColumn(stage));
    const PageKey key = currentKey();
    if (key_ == key) return;
    key_ = key;
    // A menu or a dialog of the old page runs its own event loop: it goes before the page does.
    dismissPopupsAndDialogs();
    if (page_) retire(page_);
    page_ = buildPage();
    if (!showsColumn(stage))
        layout()->addWidget(page_);
    else if (pageSlot_->indexOf(page_) < 0)
        pageSlot_->addWidget(page_, 1);
    column_->setVisible(showsColumn(stage));
    page_->show();
    if (QWidget* toast = toasts_->current()) toast->raise();
}

QWidget* Shell::buildPage() {
    switch (c_.stage()) {
        case Stage::select:
            return selectPage_(c_, this);
        case Stage::recording:
            return new RecordBar(c_, this);
        case Stage::editor:
            if (const auto& doc = c_.doc()) return editorPage(doc);
            [[fallthrough]];
        case Stage::home:
            break;
    }
    dropKeptEditor();
    return new HomePage(c_, column_);
}

// The kept editor when it shows this document; any other document gets a fresh one.
QWidget* Shell::editorPage(const std::shared_ptr<EditorDoc>& doc) {
    if (keptEditor_ && keptEditor_->doc() == doc) return std::exchange(keptEditor_, nullptr);
    dropKeptEditor();
    return new Editor(c_, doc, column_);
}

// An editor whose document stays open is kept for its return, its open text entry committed;
// other pages go once the signal that replaced them is over.
void Shell::retire(QWidget* page) {
    page->hide();
    auto* editor = qobject_cast<Editor*>(page);
    if (!editor) {
        page->deleteLater();
        return;
    }
    if (editor->doc() == c_.doc() && !showsColumn(c_.stage())) {
        editor->session().commitText();
        dropKeptEditor();
        keptEditor_ = editor;
        return;
    }
    editor->retire();
}

void Shell::dropKeptEditor() {
    if (keptEditor_) std::exchange(keptEditor_, nullptr)->retire();
}

// The dialog runs its own event loop; a flow started meanwhile rejects it before hiding the
// window.
void Shell::openSettings() {
    auto* dialog = new SettingsDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

void Shell::showToast(const QString& message, const std::optional<QString>& path) {
    toasts_->show(message, path);
}

}  // namespace velto
