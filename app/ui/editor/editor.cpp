/*
 * Assembles the editor page and routes its commands. Toolbar signals, shortcuts and context menu
 * entries end in the same calls on the session, the output or the text copy, so a command behaves
 * alike wherever it is given. The session's changed signal drives the display: it sets which
 * shortcuts are live and refreshes toolbar and canvas. Output commands are started detached and
 * outlast the handler that began them, which is why the page is taken down through retire() and
 * not simply deleted.
 */
#include "ui/editor/editor.h"

#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "services/shell_open.h"
#include "services/text_recognizer.h"
#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/editor/action_button.h"
#include "ui/editor/editor_canvas.h"
#include "ui/editor/editor_output.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/editor/text_copy.h"
#include "ui/editor/text_entry.h"
#include "ui/widgets/icon_font.h"

#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

using namespace editor;

namespace {

// One context menu entry. The key identifies it in menuKeys(), in the action's data and in
// runMenuChoice(), so a new entry needs the same key in all the places that treat it specially.
struct MenuItem {
    const char* key;
    Glyph icon;
    const char* fr;
    const char* en;
};

// The order here is the order shown in the menu.
const MenuItem menuItems[] = {
    {"saveAs", Glyph::saveAs, "Enregistrer sous…", "Save as…"},
    {"save", Glyph::save, "Enregistrer (Ctrl+S)", "Save (Ctrl+S)"},
    {"copy", Glyph::copy, "Copier (Ctrl+C)", "Copy (Ctrl+C)"},
    {"copyText", Glyph::scanText, "Copier le texte (Ctrl+Maj+C)", "Copy text (Ctrl+Shift+C)"},
    {"folder", Glyph::folder, "Afficher dans le dossier", "Show in folder"},
    {"tintora", Glyph::magicWand, "Ouvrir dans VELTO TINTORA", "Open in VELTO TINTORA"},
    {"undo", Glyph::undo, "Annuler (Ctrl+Z)", "Undo (Ctrl+Z)"},
};

// The menu in the theme's colours: 40-unit items, an 18-unit icon and a gap before the text.
QString menuStyle() {
    const auto css = [](const QColor& c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(c.alpha());
    };
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3;"
               " padding: 6px 0; }"
               "QMenu::item { min-height: 40px; padding: 0 20px 0 12px; }"
               "QMenu::item:selected { background: %4; }"
               "QMenu::icon { padding-left: 14px; }")
        .arg(css(Accent::panel()), css(Accent::text()), css(Accent::line()),
             css(withAlpha(Accent::text(), 0.08)));
}

// Runs the menu in a nested event loop, during which it may be destroyed. The guard is tested
// before the chosen action is touched, since the action would have gone with the menu; that case
// and a dismissal both give an empty string.
QString execMenu(QMenu& menu, QPoint at) {
    QPointer<QMenu> guard(&menu);
    QAction* chosen = menu.exec(at);
    if (!guard || !chosen) return {};
    return chosen->data().toString();
}

}  // namespace

// The members are initialised in the order the class declares them, and this relies on it: doc_ is
// filled before the session reads its image, and the session exists before the toolbar, canvas,
// output and text copy take a reference to it. From here on doc has been moved from, so only doc_
// may be used.
Editor::Editor(CaptureController& controller, std::shared_ptr<EditorDoc> doc, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      doc_(std::move(doc)),
      session_(new EditorSession(doc_->image, this)),
      toolbar_(new EditorToolbar(*session_, this)),
      canvas_(new EditorCanvas(*session_, this)),
      output_(new EditorOutput(controller, doc_, *session_, this)),
      textCopy_(new TextCopy(controller, *session_, platformTextRecognizer(), this)),
      runMenu_(execMenu) {
    setObjectName(QStringLiteral("editor"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(canvas_, 1);

    connect(session_, &EditorSession::changed, this, &Editor::onSessionChanged);
    // A press on the toolbar gives the keyboard to the first parent that takes it; while a label
    // is typed that is the field itself, so a colour or width press restyles it and leaves it open.
    connect(session_, &EditorSession::textOpened, this, [this] {
        toolbar_->setFocusProxy(canvas_->textEntry());
        toolbar_->setFocusPolicy(Qt::ClickFocus);
    });
    // Once the entry closes, the editor's shortcuts work again.
    connect(session_, &EditorSession::textClosed, this, [this] {
        toolbar_->setFocusPolicy(Qt::NoFocus);
        toolbar_->setFocusProxy(nullptr);
        setFocus(Qt::OtherFocusReason);
    });
    connect(toolbar_, &EditorToolbar::copyClicked, this,
            [this] { runDetached(output_->copy(), "Copy"); });
    connect(toolbar_, &EditorToolbar::copyTextClicked, this, &Editor::copyText);
    // Without a usable recogniser the button is hidden here, menuKeys() leaves the entry out, and
    // copyText() ignores the shortcut, which is registered regardless.
    if (!textCopy_->available()) toolbar_->copyTextButton()->hide();
    connect(textCopy_, &TextCopy::busyChanged, toolbar_->copyTextButton(), &ActionButton::setBusy);
    connect(toolbar_, &EditorToolbar::saveClicked, this,
            [this] { runDetached(output_->save(), "Save"); });
    connect(toolbar_, &EditorToolbar::saveAsClicked, this,
            [this] { runDetached(output_->saveAs(), "Save as"); });
    connect(toolbar_, &EditorToolbar::tintoraClicked, this,
            [this] { runDetached(output_->openInTintora(), "Open in the sibling app"); });
    connect(canvas_, &EditorCanvas::contextMenuRequested, this, &Editor::showContextMenu);
    connect(&Settings::instance(), &Settings::changed, this, &Editor::retranslate);
    // Must come before onSessionChanged(), which dereferences the two crop shortcuts; they are
    // null until they have been built.
    buildShortcuts();
    onSessionChanged();
}

Editor::~Editor() = default;

void Editor::setSaveDialog(SaveDialog dialog) {
    output_->setSaveDialog(std::move(dialog));
}

void Editor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// Only Undo and Redo repeat while held: a held Enter or Ctrl+S must not crop twice or stack
// two dialogs.
void Editor::buildShortcuts() {
    auto add = [this](const QKeySequence& keys, bool repeat, auto action) {
        auto* s = new QShortcut(keys, this);
        // The shortcuts act while the focus is on the page or on a widget inside it, and not from
        // elsewhere in the window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        s->setAutoRepeat(repeat);
        connect(s, &QShortcut::activated, this, action);
        return s;
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), true, [this] { session_->undo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), true, [this] { session_->redo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_C), false,
        [this] { runDetached(output_->copy(), "Copy"); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), false, [this] { copyText(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), false,
        [this] { runDetached(output_->save(), "Save"); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false,
        [this] { runDetached(output_->saveAs(), "Save as"); });
    // Return and the keypad's Enter are different keys to Qt, so each has a shortcut, and both are
    // kept in order to be switched on and off with the crop tool.
    cropShortcut_ = add(QKeySequence(Qt::Key_Return), false, [this] { session_->applyCrop(); });
    cropPadShortcut_ = add(QKeySequence(Qt::Key_Enter), false, [this] { session_->applyCrop(); });
    add(QKeySequence(Qt::Key_Escape), false, [this] { session_->escape(); });
}

void Editor::copyText() {
    if (textCopy_->available()) runDetached(textCopy_->run(), "Copy text");
}

void Editor::onSessionChanged() {
    // Enter belongs to the crop; otherwise it stays free for whoever has the keyboard.
    const bool crop = session_->tool() == Tool::crop;
    cropShortcut_->setEnabled(crop);
    cropPadShortcut_->setEnabled(crop);
    toolbar_->refresh();
    canvas_->refresh();
}

// Refreshes everything that depends on language or theme. The context menu is absent because it is
// built afresh, with current texts and colours, each time it opens.
void Editor::retranslate() {
    toolbar_->retranslate();
    toolbar_->refresh();
    canvas_->textEntry()->retranslate();
    canvas_->refresh();
    update();
}

// Queued commands are dropped first, so that at most the output already running is waited for. The
// page disappears at once, but the object stays until idle is signalled; when nothing is running
// it goes with the next pass of the event loop.
void Editor::retire() {
    hide();
    output_->dropQueued();
    if (output_->busy())
        connect(output_, &EditorOutput::idle, this, &QObject::deleteLater);
    else
        deleteLater();
}

// Leaves out entries that can't act now: the folder without a file, undo without history, text
// copy without a recogniser. A new document with no changes thus offers saveAs, save, copy,
// tintora and, if available, copyText.
QStringList Editor::menuKeys() const {
    QStringList keys;
    for (const MenuItem& item : menuItems) {
        const QString key = QString::fromLatin1(item.key);
        if (key == QLatin1String("folder") && !doc_->file) continue;
        if (key == QLatin1String("undo") && !session_->history().canUndo()) continue;
        if (key == QLatin1String("copyText") && !textCopy_->available()) continue;
        keys << key;
    }
    return keys;
}

void Editor::showContextMenu(QPoint globalPos) {
    // A label still being typed is committed before menuKeys() looks at the history, so the undo
    // entry reflects the state after the commit.
    session_->commitText();
    // On the heap: the page, and the menu with it, may go while the menu is open.
    QPointer<QMenu> menu = new QMenu(this);
    menu->setStyleSheet(menuStyle());
    const QStringList keys = menuKeys();
    for (const MenuItem& item : menuItems) {
        const QString key = QString::fromLatin1(item.key);
        if (!keys.contains(key)) continue;
        QAction* a =
            menu->addAction(glyphIcon(item.icon, Accent::text(), 18), velto::tr(item.fr, item.en));
        // The key travels with the action, so the choice is recognised whatever language its text
        // is in.
        a->setData(key);
    }
    // The page may be destroyed while the menu is open. After runMenu_ returns, no member may be
    // touched until self has been checked; the menu has its own pointer because, as a child, it
    // would already be gone.
    QPointer<Editor> self(this);
    const QString chosen = runMenu_(*menu, globalPos);
    if (menu) menu->deleteLater();
    if (!self || chosen.isEmpty()) return;
    runMenuChoice(chosen);
}

// Does nothing for a key it doesn't know. The file is tested again although menuKeys() has done
// so, because the menu runner can be replaced and the optional is dereferenced here.
void Editor::runMenuChoice(const QString& key) {
    if (key == QLatin1String("saveAs"))
        runDetached(output_->saveAs(), "Save as");
    else if (key == QLatin1String("save"))
        runDetached(output_->save(), "Save");
    else if (key == QLatin1String("copy"))
        runDetached(output_->copy(), "Copy");
    else if (key == QLatin1String("copyText"))
        copyText();
    else if (key == QLatin1String("folder") && doc_->file)
        showInFolder(*doc_->file);
    else if (key == QLatin1String("tintora"))
        runDetached(output_->openInTintora(), "Open in the sibling app");
    else if (key == QLatin1String("undo"))
        session_->undo();
}

}  // namespace velto
