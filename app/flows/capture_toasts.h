#pragma once

#include <QString>

#include <optional>

namespace velto {

// The texts the capture flows publish as toasts, in the interface language.

// "Capture copiée et enregistrée" / "Screenshot copied and saved", or only one of the parts;
// none when the picture was neither copied nor saved.
std::optional<QString> screenshotToastText(bool copied, bool saved);
QString videoSavedText();
QString videoNotSavedText();
QString videoRecoveredText();
QString unreadableImageText();

}  // namespace velto
