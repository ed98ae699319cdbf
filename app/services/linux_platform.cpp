// The app's platform choices for Linux builds; the build compiles this file or its Windows twin.
#include "linux_ffmpeg_profile.h"
#include "linux_shell_open.h"
#include "module_text_recognizer.h"
#include "platform_names.h"

#include <QCoreApplication>
#include <QDir>

namespace velto {

std::shared_ptr<const FfmpegProfile> platformFfmpegProfile() {
    return std::make_shared<LinuxFfmpegProfile>(qEnvironmentVariable("DISPLAY"));
}

std::shared_ptr<const ShellOperations> platformShell() {
    static const auto shell = std::make_shared<LinuxShellOpen>();
    return shell;
}

// Tesseract, in a module the build puts at the same place beside the executable's folder as the
// package installs it (bin/ and lib/velto-capture/).
std::shared_ptr<const TextRecognizer> platformTextRecognizer() {
    static const auto recognizer = std::make_shared<ModuleTextRecognizer>(
        QDir::cleanPath(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/" VELTO_TEXT_RECOGNITION_MODULE)));
    return recognizer;
}

QString executableSuffix() {
    return QString();
}

QString installerSuffix() {
    return QStringLiteral("-Installation.deb");
}

}  // namespace velto
