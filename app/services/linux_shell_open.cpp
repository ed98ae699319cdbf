#include "linux_shell_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace velto {
namespace {

// Long enough for a file manager started on demand by the bus, short enough that a hung one
// still leads to the fall-back. The call never blocks the UI thread.
constexpr int fileManagerTimeoutMs = 3000;

void xdgOpen(const QString& target) {
    launchProgram(QStringLiteral("xdg-open"), QStringList{target});
}

}  // namespace

void LinuxShellOpen::showInFolder(const QString& file) const {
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

void LinuxShellOpen::open(const QString& path) const {
    xdgOpen(path);
}

void LinuxShellOpen::openUrl(const QString& url) const {
    xdgOpen(url);
}

}  // namespace velto
