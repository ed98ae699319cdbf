#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>

#include <cstdio>

namespace velto::host {
namespace {

constexpr int connectTimeoutMs = 1000;
// Long enough for a copy that is starting to begin listening.
constexpr int lockTimeoutMs = 5000;
const QByteArray showRequest = "show\n";

void warn(const QString& why) {
    std::fprintf(stderr, "velto_capture: %s; a second start will open another copy\n",
                 qPrintable(why));
}

// A folder of the temporary folder that only this user can enter, for sessions without a
// runtime folder. Changing the mode succeeds only for its owner, so a folder that another user
// created first is refused, as is a link.
QString privateFallbackFolder() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("velto-capture-") + user);
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir()) return {};
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    if (!QFile::setPermissions(folder, ownerOnly)) return {};
    return folder;
}

QString runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? privateFallbackFolder() : runtime;
}

// The display the copy shows on, as part of a file name: each session has its own copy.
QString displayTag() {
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return display.isEmpty() ? QString() : QStringLiteral("-") + display;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(showRequest)) emit activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString SingleInstance::socketPath() {
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("VELTO_CAPTURE_SINGLE") + displayTag());
}

bool SingleInstance::claim() {
    const QString path = socketPath();
    if (path.isEmpty()) {
        warn(QStringLiteral("no private folder for the single-copy socket"));
        return true;
    }
    // Asking and listening happen under a lock, so two copies started together cannot both
    // find nobody and both listen.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) warn(QStringLiteral("the single-copy lock is held"));
    if (askRunningCopy(path)) return false;
    // Ask first: listening with access options binds beside the path and renames over it, which
    // would silently take the name from a running copy. Nobody answered: any socket left there
    // belongs to a copy that crashed.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path))
        warn(QStringLiteral("cannot listen on ") + path + ": " + server_.errorString());
    return true;
}

bool SingleInstance::askRunningCopy(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs)) return false;
    socket.write(showRequest);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

}  // namespace velto::host
