#include "single_instance.h"

#include "request_frame.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace velto::host {
namespace {

constexpr int connectTimeoutMs = 1000;
// Long enough for a copy that is starting to begin listening.
constexpr int lockTimeoutMs = 5000;
// What the running copy writes back once it has taken a request.
const QByteArray acknowledgement = "ok\n";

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

// One connection of a later start: reads its framed request within the deadline and size limit,
// answers once it is taken, and goes away in every case.
class SingleInstance::Client : public QObject {
    Q_OBJECT  // so that the ending finds its connections among its children by type

        public : Client(QLocalSocket* socket, SingleInstance& owner)
        : QObject(&owner), socket_(socket), owner_(owner) {
        socket_->setParent(this);
        // Qt would otherwise buffer whatever a client pours in.
        socket_->setReadBufferSize(reader_.wanted());
        owner_.clients_.push_back(this);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &Client::drop);
        deadline_.start(owner_.limits_.deadline);
        connect(socket_, &QLocalSocket::readyRead, this, &Client::read);
        connect(socket_, &QLocalSocket::disconnected, this, &Client::drop);
        read();
    }
    ~Client() override { forget(); }

    // Ends the connection without an answer.
    void drop() {
        forget();
        deadline_.stop();
        disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        deleteLater();
    }

private:
    void forget() { std::erase(owner_.clients_, this); }

    void read() {
        while (reader_.status() == RequestFrameReader::Status::incomplete &&
               socket_->bytesAvailable() > 0) {
            reader_.feed(socket_->read(reader_.wanted()));
            socket_->setReadBufferSize(std::max<qsizetype>(reader_.wanted(), 1));
        }
        switch (reader_.status()) {
            case RequestFrameReader::Status::incomplete:
                return;
            case RequestFrameReader::Status::invalid:
                drop();
                return;
            case RequestFrameReader::Status::complete:
                break;
        }
        deadline_.stop();
        forget();
        disconnect(socket_, nullptr, this, nullptr);
        // The socket outlives this connection until the answer is out: on Windows the pipe writes
        // in the background, and a socket deleted before that takes the answer with it (the later
        // start would report that nobody took its request).
        socket_->setParent(&owner_.server_);
        connect(socket_, &QLocalSocket::disconnected, socket_, &QObject::deleteLater);
        socket_->write(acknowledgement);
        socket_->disconnectFromServer();
        const LaunchRequest request = *reader_.request();
        // The request may end this copy's event loop or its window; this connection is done.
        deleteLater();
        emit owner_.requested(request);
    }

    QLocalSocket* socket_;
    SingleInstance& owner_;
    RequestFrameReader reader_;
    QTimer deadline_;
};

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(Limits{}, parent) {}

SingleInstance::SingleInstance(Limits limits, QObject* parent) : QObject(parent), limits_(limits) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptClients);
}

SingleInstance::~SingleInstance() {
    // The clients take themselves off this object's list: they go first, with those already
    // dropped and waiting to be deleted.
    qDeleteAll(findChildren<Client*>(Qt::FindDirectChildrenOnly));
}

// Beyond the limit the oldest connection makes way: one that stays idle holds its place only
// until the next start needs it.
void SingleInstance::acceptClients() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        while (int(clients_.size()) >= std::max(limits_.clients, 1)) clients_.front()->drop();
        new Client(socket, *this);
    }
}

QString SingleInstance::socketPath() {
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("VELTO_CAPTURE_SINGLE") + displayTag());
}

SingleInstance::Claim SingleInstance::claim(const LaunchRequest& request) {
    const QString path = socketPath();
    if (path.isEmpty()) {
        warn(QStringLiteral("no private folder for the single-copy socket"));
        return Claim::first;
    }
    // Asking and listening happen under a lock, so two copies started together cannot both
    // find nobody and both listen.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) warn(QStringLiteral("the single-copy lock is held"));
    const Claim asked = askRunningCopy(path, request);
    if (asked != Claim::first) return asked;
    // Ask first: listening with access options binds beside the path and renames over it, which
    // would silently take the name from a running copy. Nobody answered: any socket left there
    // belongs to a copy that crashed.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path))
        warn(QStringLiteral("cannot listen on ") + path + ": " + server_.errorString());
    return Claim::first;
}

SingleInstance::Claim SingleInstance::askRunningCopy(const QString& path,
                                                     const LaunchRequest& request) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs)) return Claim::first;
    socket.write(frameRequest(request));
    const int answerMs = int(limits_.answer.count());
    socket.waitForBytesWritten(answerMs);
    QByteArray answer;
    QDeadlineTimer deadline(answerMs);
    while (answer.size() < acknowledgement.size() && !deadline.hasExpired() &&
           socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.read(acknowledgement.size() - answer.size());
    socket.abort();
    if (answer == acknowledgement) return Claim::forwarded;
    std::fprintf(stderr, "velto_capture: the running copy did not take the request\n");
    return Claim::unanswered;
}

}  // namespace velto::host

#include "single_instance.moc"
