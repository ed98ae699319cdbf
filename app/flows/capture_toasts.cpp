/*
 * Words the toasts of the capture flows, each text passed to velto::tr as a French and English
 * pair. Texts are built at each call rather than stored. Some stand alone, while others are joined
 * by the controller, with a line break, to a reason or a second sentence, so those must read well
 * on either side of it.
 */
#include "capture_toasts.h"

#include "settings/settings.h"

#include <QStringList>

namespace velto {

// Lists only what succeeded: copied alone gives "Screenshot copied", both give "Screenshot copied
// and saved". With neither there is no text, and finishImage then shows no toast.
std::optional<QString> screenshotToastText(bool copied, bool saved) {
    QStringList parts;
    if (copied) parts += velto::tr("copiée", "copied");
    if (saved) parts += velto::tr("enregistrée", "saved");
    if (parts.isEmpty()) return std::nullopt;
    return velto::tr("Capture", "Screenshot") + u' ' + parts.join(velto::tr(" et ", " and "));
}

QString videoSavedText() {
    return velto::tr("Vidéo enregistrée", "Video saved");
}

QString videoNotSavedText() {
    return velto::tr("La vidéo n'a pas pu être enregistrée.", "The video could not be saved.");
}

QString videoRecoveredText() {
    return velto::tr("Un enregistrement interrompu a été récupéré.",
                     "An interrupted recording was recovered.");
}

QString earlierPartSavedText() {
    return velto::tr("La partie déjà enregistrée a été sauvegardée.",
                     "The part recorded before was saved.");
}

QString recorderBusyText() {
    return velto::tr(
        "Un enregistrement précédent est encore en cours d'assemblage. Réessayez dans "
        "un instant.",
        "An earlier recording is still being put together. Try again in a moment.");
}

// endVideo puts this line above the outcome, such as videoSavedText(), or shows it alone when the
// recording was still counting down.
QString castEndedText() {
    return velto::tr("Le bureau a cessé de partager l'écran : l'enregistrement s'est arrêté.",
                     "The desktop stopped sharing the screen, so the recording stopped.");
}

namespace {

// A command as it must be typed, never cut at its hyphens where the text wraps.
QString command(const char* option) {
    // U+2060 is the invisible word joiner, which forbids a line break between the hyphens and the
    // option.
    return QStringLiteral("velto_capture --") + QChar(0x2060) + QLatin1String(option);
}

}  // namespace

QString focusOnlyHotkeysText() {
    const QString text = velto::tr(
        "Sur ce bureau, les raccourcis de VELTO CAPTURE ne marchent que dans sa fenêtre. Pour les "
        "avoir partout, associez une touche à «\u00a0%1\u00a0» et à «\u00a0%2\u00a0» dans les "
        "réglages du clavier de votre bureau.",
        "On this desktop, VELTO CAPTURE's shortcuts only work in its window. To have them "
        "everywhere, bind a key to \"%1\" and to \"%2\" in your desktop's keyboard settings.");
    // The two-argument arg fills both markers in one pass, so inserted text is not searched for
    // markers again.
    return text.arg(command("screenshot"), command("record"));
}

QString unreadableImageText() {
    return velto::tr("Image illisible", "Unreadable image");
}

}  // namespace velto
