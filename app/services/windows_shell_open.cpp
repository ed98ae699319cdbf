#include "windows_shell_open.h"

namespace velto {
namespace {

// Explorer needs backslashes; Qt keeps forward ones inside the program.
QString windowsPath(const QString& path) {
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void explorer(const QString& argument) {
    launchProgram(QStringLiteral("explorer"), QStringList{argument});
}

}  // namespace

void WindowsShellOpen::showInFolder(const QString& file) const {
    explorer(QStringLiteral("/select,") + windowsPath(file));
}

void WindowsShellOpen::open(const QString& path) const {
    explorer(windowsPath(path));
}

void WindowsShellOpen::openUrl(const QString& url) const {
    // The browser the user chose, by the address's scheme; Explorer would open it in a folder
    // window on some systems.
    launchProgram(QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), url});
}

}  // namespace velto
