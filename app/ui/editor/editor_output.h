#pragma once

#include "flows/editor_doc.h"
#include "ui/editor/save_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace velto {
class CaptureController;
}

namespace velto::editor {

class EditorSession;

// Copy, save, save as and the hand-over to the sibling image editor, each on the flattened
// current state. Failures become toasts; a failed write leaves the document's file, dirty and any
// earlier file as they were (the host writes whole files or none). One output runs at a time.
class EditorOutput : public QObject {
    Q_OBJECT
public:
    EditorOutput(CaptureController& controller, std::shared_ptr<EditorDoc> doc,
                 EditorSession& session, QWidget* dialogParent);

    QCoro::Task<> copy();
    QCoro::Task<> save();
    QCoro::Task<> saveAs();
    QCoro::Task<> openInTintora();
    // Writes the flattened current state as JPEG for a .jpg or .jpeg path, else as PNG; once
    // written, the gallery lists it again (from a reduced copy made of these pixels).
    QCoro::Task<bool> write(QString path);

    // Seams: the save dialog's answer, the sibling's store id (none until it is published) and
    // the home folder the sibling is installed under.
    void setSaveDialog(SaveDialog dialog) { dialog_ = std::move(dialog); }
    void setTintoraStoreId(QString id) { storeId_ = std::move(id); }
    // USERPROFILE when set, else HOME, + "VELTO TINTORA/VELTO TINTORA".
    static QString tintoraPath();

private:
    QCoro::Task<> saveAsSteps();
    QCoro::Task<bool> writeAndAdopt(QString path);
    void adopt(const QString& path);
    void launchTintora();
    void prepareForPicture();

    CaptureController& controller_;
    std::shared_ptr<EditorDoc> doc_;
    QPointer<EditorSession> session_;
    QPointer<QWidget> dialogParent_;
    SaveDialog dialog_;
    QString storeId_;
    QSize preparedFor_;
    bool busy_ = false;
};

}  // namespace velto::editor
