#include "ui/editor/editor_output.h"

#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "native.h"
#include "services/library.h"
#include "services/platform_names.h"
#include "services/shell_open.h"
#include "settings/settings.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/flatten.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velto::editor {

// Marks an output as running for as long as it lives, unless its owner went first.
class EditorOutput::BusyGuard {
public:
    explicit BusyGuard(EditorOutput* owner) : owner_(owner) { owner->busy_ = true; }
    ~BusyGuard() {
        if (owner_) owner_->ended();
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<EditorOutput> owner_;
};

namespace {

QString couldNotSave() {
    return velto::tr("Enregistrement impossible", "Could not save");
}

QCoro::Task<bool> sendCopy(RgbaPixels px) {
    try {
        const bool ok = co_await Native::copyImage(px.bytes, px.width, px.height, true);
        co_return ok;
    } catch (const NativeError&) {
        co_return false;
    }
}

QCoro::Task<bool> sendSave(RgbaPixels px, QString path, bool jpg) {
    try {
        const bool ok = co_await Native::saveImage(px.bytes, px.width, px.height, path, true, jpg);
        co_return ok;
    } catch (const NativeError&) {
        co_return false;
    }
}

// The gallery lists the written file again, from a reduced copy of the pixels just written
// when it shows that file.
void listWritten(const RgbaPixels& px, const QString& path) {
    runDetached(Library::instance().refreshWithThumb(imageOf(px), path), "listing the captures");
}

}  // namespace

EditorOutput::EditorOutput(CaptureController& controller, std::shared_ptr<EditorDoc> doc,
                           EditorSession& session, QWidget* dialogParent)
    : QObject(dialogParent),
      controller_(controller),
      doc_(std::move(doc)),
      session_(&session),
      dialogParent_(dialogParent),
      dialog_(askSavePath) {
    connect(&session, &EditorSession::changed, this, &EditorOutput::prepareForPicture);
}

// The buffer an output paints is made once the picture changes, while the user still edits,
// not when they save it: a crop, or its undo or redo, makes one of the new size. A picture
// only looked at (a screenshot just taken and saved) keeps no buffer.
void EditorOutput::prepareForPicture() {
    if (!session_) return;
    const QSize size = session_->current().image.size();
    if (size == preparedFor_) return;
    preparedFor_ = size;
    prepareRgba(size);
}

QString EditorOutput::tintoraPath() {
    QString home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty()) home = QDir::homePath();
    return QDir(home).filePath(QStringLiteral("VELTO TINTORA/VELTO TINTORA") + executableSuffix());
}

QCoro::Task<std::optional<quint64>> EditorOutput::write(QString path) {
    if (!session_) co_return std::nullopt;
    const quint64 step = session_->current().id;
    RgbaPixels px = rgba(session_->current());
    const bool jpg = isJpegPath(path);
    const bool ok = co_await sendSave(px, path, jpg);
    if (!ok) co_return std::nullopt;
    listWritten(px, path);
    co_return step;
}

void EditorOutput::adopt(const QString& path, quint64 step) {
    // Through the controller, so that the title follows without a new page.
    if (controller_.doc() == doc_)
        controller_.setDocFile(path);
    else
        doc_->file = path;
    if (session_) session_->markSaved(step);
}

// Writes to path and, on success, makes it the document's file; the failure toast otherwise.
QCoro::Task<bool> EditorOutput::writeAndAdopt(QString path) {
    QPointer<EditorOutput> self(this);
    const std::optional<quint64> step = co_await write(path);
    if (!self) co_return false;
    if (step)
        adopt(path, *step);
    else
        controller_.toast(couldNotSave());
    co_return step.has_value();
}

bool EditorOutput::startOrQueue(Command command) {
    if (!busy_) return true;
    if (std::find(queued_.begin(), queued_.end(), command) == queued_.end())
        queued_.push_back(command);
    return false;
}

// The next command starts once the ending one has left its coroutine.
void EditorOutput::ended() {
    busy_ = false;
    if (queued_.empty()) {
        giveBackBuffer();
        emit idle();
    } else {
        QTimer::singleShot(0, this, &EditorOutput::runNext);
    }
}

// The next output is most often after more editing, which makes the buffer again: until then its
// 33 MB (a 4K picture) are given back.
void EditorOutput::giveBackBuffer() {
    releaseRgba();
    preparedFor_ = QSize();
}

void EditorOutput::runNext() {
    if (busy_ || queued_.empty()) return;
    const Command next = queued_.front();
    queued_.erase(queued_.begin());
    runDetached(run(next), "a queued output");
}

QCoro::Task<> EditorOutput::run(Command command) {
    switch (command) {
        case Command::copy:
            co_await copy();
            break;
        case Command::save:
            co_await save();
            break;
        case Command::saveAs:
            co_await saveAs();
            break;
        case Command::tintora:
            co_await openInTintora();
            break;
    }
}

QCoro::Task<> EditorOutput::copy() {
    if (!session_ || !startOrQueue(Command::copy)) co_return;
    QPointer<EditorOutput> self(this);
    BusyGuard guard(this);
    session_->commitText();
    RgbaPixels px = rgba(session_->current());
    const bool ok = co_await sendCopy(std::move(px));
    if (!self) co_return;
    controller_.toast(ok ? velto::tr("Image copiée", "Image copied")
                         : velto::tr("Copie impossible", "Copy failed"));
}

// Only PNG and JPEG files are written back in place: a picture opened from another format goes
// to Save as, so its file never receives bytes of another format.
QCoro::Task<> EditorOutput::save() {
    if (!session_ || !startOrQueue(Command::save)) co_return;
    QPointer<EditorOutput> self(this);
    BusyGuard guard(this);
    session_->commitText();
    if (!doc_->file || !isWrittenType(*doc_->file)) {
        co_await saveAsSteps();
        co_return;
    }
    const QString path = *doc_->file;
    const bool ok = co_await writeAndAdopt(path);
    if (self && ok) controller_.toast(velto::tr("Image enregistrée", "Image saved"), path);
}

QCoro::Task<> EditorOutput::saveAs() {
    if (!session_ || !startOrQueue(Command::saveAs)) co_return;
    BusyGuard guard(this);
    session_->commitText();
    co_await saveAsSteps();
}

QCoro::Task<> EditorOutput::saveAsSteps() {
    QPointer<EditorOutput> self(this);
    const QString base =
        doc_->file ? *doc_->file : Library::instance().newName(QStringLiteral("png"));
    const QString name = QFileInfo(base).completeBaseName() + QStringLiteral(".png");
    const std::optional<SaveChoice> choice =
        dialog_(dialogParent_, Library::instance().images(), name);
    if (!self || !choice) co_return;
    const QString path = withTypeExtension(choice->path, choice->jpgType);
    const bool ok = co_await writeAndAdopt(path);
    if (self && ok) controller_.toast(velto::tr("Image enregistrée", "Image saved"), path);
}

QCoro::Task<> EditorOutput::openInTintora() {
    if (!session_ || !startOrQueue(Command::tintora)) co_return;
    QPointer<EditorOutput> self(this);
    BusyGuard guard(this);
    session_->commitText();
    if (!doc_->file || session_->dirty()) {
        QString path;
        try {
            path = co_await Library::instance().newImageFile();
        } catch (const LibraryError&) {
        }
        if (!self) co_return;
        if (path.isEmpty()) {
            controller_.toast(couldNotSave());
            co_return;
        }
        const bool ok = co_await writeAndAdopt(path);
        if (!self || !ok) co_return;
    }
    launchTintora();
}

void EditorOutput::launchTintora() {
    const QString exe = tintoraPath();
    const QFileInfo info(exe);
    if (info.isFile() && info.isExecutable() && launchProgram(exe, {*doc_->file})) return;
    if (storeId_.isEmpty()) {
        // No store page to offer yet: say only what is true.
        controller_.toast(
            velto::tr("VELTO TINTORA n'est pas installé", "VELTO TINTORA is not installed"));
        return;
    }
    controller_.toast(velto::tr("VELTO TINTORA n'est pas installé : ouverture du Microsoft Store",
                                "VELTO TINTORA is not installed: opening the Microsoft Store"));
    openStorePage(storeId_);
}

}  // namespace velto::editor
