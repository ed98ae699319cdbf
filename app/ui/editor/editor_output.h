#pragma once

#include "flows/editor_doc.h"
#include "ui/editor/save_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace velto {
class CaptureController;
}

namespace velto::editor {

class EditorSession;

// Copy, save, save as and the hand-over to the sibling image editor, each on the flattened
// current state. Failures become toasts; a failed write leaves the document's file, dirty and any
// earlier file as they were (the host writes whole files or none). One output runs at a time: a
// command given meanwhile waits for it to end (once per kind), so none is dropped unseen.
class EditorOutput : public QObject {
    Q_OBJECT
public:
    enum class Command { copy, save, saveAs, tintora };

    EditorOutput(CaptureController& controller, std::shared_ptr<EditorDoc> doc,
                 EditorSession& session, QWidget* dialogParent);

    QCoro::Task<> copy();
    QCoro::Task<> save();
    QCoro::Task<> saveAs();
    QCoro::Task<> openInTintora();
    // Writes the flattened current state as JPEG for a .jpg or .jpeg path, else as PNG; once
    // written, the gallery lists it again (from a reduced copy made of these pixels). Gives the id
    // of the step written, none when the write failed.
    QCoro::Task<std::optional<quint64>> write(QString path);

    bool busy() const { return busy_; }
    // Forgets the commands waiting for the running output.
    void dropQueued() { queued_.clear(); }

    // Seams: the save dialog's answer, the sibling's store id (none until it is published) and
    // the home folder the sibling is installed under.
    void setSaveDialog(SaveDialog dialog) { dialog_ = std::move(dialog); }
    void setTintoraStoreId(QString id) { storeId_ = std::move(id); }
    // USERPROFILE when set, else HOME, + "VELTO TINTORA/VELTO TINTORA".
    static QString tintoraPath();

signals:
    // An output ended and no queued command is about to start.
    void idle();

private:
    class BusyGuard;
    // A command given while another runs; false when it was taken for later.
    bool startOrQueue(Command command);
    void ended();
    void runNext();
    QCoro::Task<> run(Command command);

    QCoro::Task<> saveAsSteps();
    QCoro::Task<bool> writeAndAdopt(QString path);
    void adopt(const QString& path, quint64 step);
    void launchTintora();
    void prepareForPicture();
    void giveBackBuffer();

    CaptureController& controller_;
    std::shared_ptr<EditorDoc> doc_;
    QPointer<EditorSession> session_;
    QPointer<QWidget> dialogParent_;
    SaveDialog dialog_;
    QString storeId_;
    QSize preparedFor_;
    bool busy_ = false;
    std::vector<Command> queued_;
};

}  // namespace velto::editor
