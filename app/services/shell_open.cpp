/*
 * Passes requests on to the desktop: programs start through one process-wide launcher, while files
 * and addresses go to platformShell() once paths are absolute and addresses checked or encoded.
 */
#include "shell_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace velto {
namespace {

// Built on first use, and returned by reference so that setProgramLauncher can swap it in place.
// Swap it only while no other thread launches.
ProgramLauncher& launcher() {
    static ProgramLauncher launch = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launch;
}

// Absolute, so that a name beginning with "-" is never read as an option.
QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

ProgramLauncher setProgramLauncher(ProgramLauncher next) {
    return std::exchange(launcher(), std::move(next));
}

bool launchProgram(const QString& program, const QStringList& arguments) {
    return launcher()(program, arguments);
}

void showInFolder(const QString& path) {
    platformShell()->showInFolder(absolute(path));
}

void shellOpen(const QString& path) {
    platformShell()->open(absolute(path));
}

void openUrl(const QUrl& url) {
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        platformShell()->openUrl(url.toString(QUrl::FullyEncoded));
}

void openStorePage(const QString& id) {
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb".
    platformShell()->openUrl(QStringLiteral("https://apps.microsoft.com/detail/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

}  // namespace velto
