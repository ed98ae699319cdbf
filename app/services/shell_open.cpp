#include "shell_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace velto {
namespace {

// Long enough for a file manager started on demand by the bus, short enough that a hung one
// still leads to the fall-back. The call never blocks the UI thread.
constexpr int fileManagerTimeoutMs = 3000;

ProgramLauncher& launcher() {
    static ProgramLauncher launch = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launch;
}

void xdgOpen(const QString& target) {
    launcher()(QStringLiteral("xdg-open"), QStringList{target});
}

// Absolute, so that a name beginning with "-" is never read as an option.
QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

ProgramLauncher setProgramLauncher(ProgramLauncher next) {
    return std::exchange(launcher(), std::move(next));
}

bool startProgram(const QString& program, const QStringList& arguments) {
    return launcher()(program, arguments);
}

void showInFolder(const QString& path) {
    const QString file = absolute(path);
    const QString folder = QFileInfo(file).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        xdgOpen(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, fileManagerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         if (w->isError()) xdgOpen(folder);
                         w->deleteLater();
                     });
}

void shellOpen(const QString& path) {
    xdgOpen(absolute(path));
}

void openUrl(const QUrl& url) {
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        xdgOpen(url.toString(QUrl::FullyEncoded));
}

void openStorePage(const QString& id) {
    const QString page = QStringLiteral("https://apps.microsoft.com/detail/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(id));
    xdgOpen(page);
}

}  // namespace velto
