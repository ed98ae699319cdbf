// The app's platform choices for Linux builds; the build compiles this file or its Windows twin.
#include "linux_ffmpeg_profile.h"
#include "linux_shell_open.h"
#include "platform_names.h"
#include "tesseract_recognizer.h"

namespace velto {

std::shared_ptr<const FfmpegProfile> platformFfmpegProfile() {
    return std::make_shared<LinuxFfmpegProfile>(qEnvironmentVariable("DISPLAY"));
}

std::shared_ptr<const ShellOperations> platformShell() {
    static const auto shell = std::make_shared<LinuxShellOpen>();
    return shell;
}

std::shared_ptr<const TextRecognizer> platformTextRecognizer() {
    static const auto recognizer = std::make_shared<TesseractRecognizer>();
    return recognizer;
}

QString executableSuffix() {
    return QString();
}

QString installerSuffix() {
    return QStringLiteral("-Installation.deb");
}

}  // namespace velto
