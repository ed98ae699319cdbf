#include "capture_toasts.h"

#include "settings/settings.h"

#include <QStringList>

namespace velto {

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

QString unreadableImageText() {
    return velto::tr("Image illisible", "Unreadable image");
}

}  // namespace velto
