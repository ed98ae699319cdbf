// The app's platform choices for Windows builds; the build compiles this file or its Linux twin.
#include "platform_names.h"
#include "windows_ffmpeg_profile.h"
#include "windows_shell_open.h"

#include "services/text_recognizer.h"

namespace velto {

std::shared_ptr<const FfmpegProfile> platformFfmpegProfile() {
    return std::make_shared<WindowsFfmpegProfile>();
}

std::shared_ptr<const ShellOperations> platformShell() {
    static const auto shell = std::make_shared<WindowsShellOpen>();
    return shell;
}

// The Windows SDK brings no Tesseract: the program offers no text recognition there.
std::shared_ptr<const TextRecognizer> platformTextRecognizer() {
    return nullptr;
}

QString executableSuffix() {
    return QStringLiteral(".exe");
}

QString installerSuffix() {
    return QStringLiteral("-Installation.exe");
}

}  // namespace velto
