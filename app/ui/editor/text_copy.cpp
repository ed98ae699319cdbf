/*
 * Turns the editor's picture into clipboard text and a toast. TextCopy::run takes the picture and
 * languages on the calling thread, hands them to a worker, and resumes when the future finishes to
 * update the clipboard and the busy state. The controller is held by reference and must outlive
 * this object, while the session is watched through a QPointer.
 */
#include "ui/editor/text_copy.h"

#include "flows/capture_controller.h"
#include "settings/settings.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/flatten.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QtConcurrent>

namespace velto::editor {
namespace {

// What the recogniser reads: the crop rectangle while one is drawn, else the whole state.
QImage pictureToRead(const EditorSession& session) {
    // A crop under 2 pixels on either side, such as 1 × 300, is ignored and the whole picture is
    // read.
    if (session.tool() == Tool::crop && session.crop() && session.crop()->width() >= 2 &&
        session.crop()->height() >= 2)
        return cropPicture(session.current(), *session.crop());
    return render(session.current());
}

QFuture<std::optional<QString>> recognizeLater(std::shared_ptr<const TextRecognizer> recognizer,
                                               QImage picture, QStringList languages) {
    // The lambda owns copies, so the recogniser and the picture last until the worker ends, even
    // if the TextCopy is destroyed meanwhile.
    return QtConcurrent::run(
        [recognizer, picture, languages] { return recognizer->recognize(picture, languages); });
}

}  // namespace

QStringList recognitionLanguages(const QString& lang) {
    return lang == QLatin1String("fr") ? QStringList{QStringLiteral("fra"), QStringLiteral("eng")}
                                       : QStringList{QStringLiteral("eng"), QStringLiteral("fra")};
}

QString textCopiedMessage(const std::optional<QString>& text, bool installed) {
    if (!installed)
        return velto::tr("Reconnaissance du texte indisponible : son module n'a pas pu être chargé",
                         "Text recognition unavailable: its module could not be loaded");
    if (!text) return velto::tr("Reconnaissance du texte impossible", "Text recognition failed");
    // Counts code points, not UTF-16 units: a letter and one emoji have size() 3 but are reported
    // as 2 characters.
    const qsizetype n = text->toUcs4().size();
    if (n == 0) return velto::tr("Aucun texte trouvé", "No text found");
    if (n == 1) return velto::tr("Texte copié (1 caractère)", "Text copied (1 character)");
    return velto::tr(QStringLiteral("Texte copié (%1 caractères)"),
                     QStringLiteral("Text copied (%1 characters)"))
        .arg(n);
}

TextCopy::TextCopy(CaptureController& controller, EditorSession& session,
                   std::shared_ptr<const TextRecognizer> recognizer, QObject* parent)
    : QObject(parent),
      controller_(controller),
      session_(&session),
      recognizer_(std::move(recognizer)) {}

void TextCopy::setBusy(bool busy) {
    busy_ = busy;
    emit busyChanged(busy);
}

QCoro::Task<> TextCopy::run() {
    // busy_ is set before the first suspension, so a second call made while one is waiting returns
    // here.
    if (busy_ || !recognizer_ || !session_) co_return;
    // Text still being typed has to be committed before the picture is taken, or it would be
    // missing from it.
    session_->commitText();
    QPointer<TextCopy> self(this);
    setBusy(true);
    QImage picture = pictureToRead(*session_);
    QStringList languages = recognitionLanguages(Settings::instance().lang());
    QFuture<std::optional<QString>> future =
        recognizeLater(recognizer_, std::move(picture), std::move(languages));
    const std::optional<QString> text = co_await future;
    // The object may be destroyed during the wait; no member may be touched before this check.
    if (!self) co_return;
    setBusy(false);
    if (text && !text->isEmpty()) QGuiApplication::clipboard()->setText(*text);
    // A result, even an empty one, proves the recogniser loaded; installed() is asked just when
    // there is none, to tell a missing module from a failed reading.
    controller_.toast(textCopiedMessage(text, text || recognizer_->installed()));
}

}  // namespace velto::editor
