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
// After the failure of a resume: what was recorded before it is a video of its own.
QString earlierPartSavedText();
// A recording asked for while the recorder still puts an earlier one together.
QString recorderBusyText();
QString unreadableImageText();
// The desktop ended the sharing of the screen during a recording.
QString castEndedText();
// The hotkeys work only while the program's window has the focus: how to bind the command line.
QString focusOnlyHotkeysText();

}  // namespace velto
