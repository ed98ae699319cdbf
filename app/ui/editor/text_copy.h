#pragma once

#include "services/text_recognizer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace velto {
class CaptureController;
}

namespace velto::editor {

class EditorSession;

// "Copy text": recognises the text of the flattened current state, or of the crop rectangle
// while one is drawn, on a worker thread, puts it on the clipboard as plain text and says how
// much it found in a toast. One recognition runs at a time.
class TextCopy : public QObject {
    Q_OBJECT
public:
    // recognizer: null where the platform has none; then nothing is offered.
    TextCopy(CaptureController& controller, EditorSession& session,
             std::shared_ptr<const TextRecognizer> recognizer, QObject* parent = nullptr);

    bool available() const { return bool(recognizer_); }
    bool busy() const { return busy_; }
    QCoro::Task<> run();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    CaptureController& controller_;
    QPointer<EditorSession> session_;
    std::shared_ptr<const TextRecognizer> recognizer_;
    bool busy_ = false;
};

// The languages to read, the interface's first: {"fra", "eng"} or {"eng", "fra"}.
QStringList recognitionLanguages(const QString& lang);
// The toast after a recognition: how many characters went to the clipboard, or that none did;
// installed: whether the platform's recognition could be loaded at all.
QString textCopiedMessage(const std::optional<QString>& text, bool installed);

}  // namespace velto::editor
