/*
 * Leads the ScreenCast portal through its chain of requests and hands back the streams with the
 * PipeWire connection that reaches them. open() runs the steps in order, each waiting for the
 * answer of the one before, since the session path from the first is an argument of the later
 * ones. `session_` holds that path while a session is open and is empty otherwise; close() and
 * onClosed() both rely on it to act once per session. The functions at the end keep the restore
 * token on disk between runs.
 */
#include "screencast_portal.h"

#include "portal_stream.h"

#include <QCoroDBus>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velto::host {
namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kMonitor = 1;
constexpr uint kEmbeddedCursor = 2;
// Kept until the user revokes it: the desktop asks once, not at every recording.
constexpr uint kPersistUntilRevoked = 2;

QVariantMap tokenOptions(const QString& token) {
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    return options;
}

QVariant sessionArgument(const QString& session) {
    return QVariant::fromValue(QDBusObjectPath(session));
}

// Two tokens with different jobs: `token` names this request, while the fresh one names the
// session that the request creates.
QVariantList createArguments(const QString& token) {
    QVariantMap options = tokenOptions(token);
    options.insert(QStringLiteral("session_handle_token"), PortalRequest::newToken());
    return {options};
}

QVariantList selectArguments(const QString& session, const QString& token,
                             const QString& restoreToken, uint cursorModes) {
    QVariantMap options = tokenOptions(token);
    options.insert(QStringLiteral("types"), kMonitor);
    options.insert(QStringLiteral("multiple"), false);
    options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
    // `cursorModes` is a bit set: 3 contains bit 2, so the pointer is asked for; 1 or 0 does not,
    // and the option is left out so that the portal uses its default.
    if (cursorModes & kEmbeddedCursor)
        options.insert(QStringLiteral("cursor_mode"), kEmbeddedCursor);
    // Without a token from an earlier cast the option is absent, and the desktop treats the cast
    // as a new one.
    if (!restoreToken.isEmpty()) options.insert(QStringLiteral("restore_token"), restoreToken);
    return {sessionArgument(session), options};
}

// The session's path: a string in the portal's text, an object path in some implementations.
QString sessionOf(const QVariantMap& results) {
    const QVariant v = results.value(QStringLiteral("session_handle"));
    if (v.userType() == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// A pair of integers, (ii) on the bus.
std::optional<std::pair<int, int>> pairOf(const QVariant& v) {
    // QtDBus leaves a structure it has no registered type for as a QDBusArgument; a missing
    // property or a plain value has another type and counts as not told.
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
    int a = 0, b = 0;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return std::pair{a, b};
}

// Turns the answer's stream list into CastStreams, leaving place and size unset where the desktop
// does not give them. A missing or oddly typed list gives an empty vector, which open() takes as
// failure.
std::vector<CastStream> streamsOf(const QVariantMap& results) {
    std::vector<CastStream> streams;
    const QVariant v = results.value(QStringLiteral("streams"));
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return streams;
    for (const PortalStream& s : qdbus_cast<PortalStreams>(v.value<QDBusArgument>())) {
        CastStream stream{s.node, std::nullopt, std::nullopt};
        if (const auto p = pairOf(s.properties.value(QStringLiteral("position"))))
            stream.position = QPoint(p->first, p->second);
        const auto size = pairOf(s.properties.value(QStringLiteral("size")));
        // A size such as 0 x 1080 counts as unknown, so that callers fall back on the monitor's
        // own size. Positions have no such check: zero and negative ones are valid.
        if (size && size->first > 0 && size->second > 0)
            stream.size = QSize(size->first, size->second);
        streams.push_back(stream);
    }
    return streams;
}

}  // namespace

ScreenCastPortal::ScreenCastPortal(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {
    registerPortalStreamTypes();
}

ScreenCastPortal::~ScreenCastPortal() {
    close();
}

void ScreenCastPortal::close() {
    if (session_.isEmpty()) return;
    // Must come before the exchange below empties `session_`, because the disconnect needs the
    // path the signal was connected with. It also keeps our own Close from being reported as the
    // desktop's.
    unwatch();
    // The answer is not awaited, so the destructor can call this without blocking.
    bus_.asyncCall(QDBusMessage::createMethodCall(service_, std::exchange(session_, {}), kSession,
                                                  QStringLiteral("Close")));
}

void ScreenCastPortal::watch(const QString& session) {
    bus_.connect(service_, session, kSession, QStringLiteral("Closed"), this,
                 SLOT(onClosed(QVariantMap)));
}

void ScreenCastPortal::unwatch() {
    bus_.disconnect(service_, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(onClosed(QVariantMap)));
}

// A closed session needs no Close of its own.
void ScreenCastPortal::onClosed(const QVariantMap&) {
    // A Closed signal still on its way when close() ran finds no session and is dropped.
    if (session_.isEmpty()) return;
    // Uses `session_`, so it goes before the clear; the signal is emitted last, when a listener
    // that calls close() or open() already finds the session gone.
    unwatch();
    session_.clear();
    Q_EMIT closed();
}

// Runs one portal method and passes its answer on only when the code is 0, so callers test a
// single optional for timeout, refusal and cancellation alike. `token` must be the one already
// placed in the options of `arguments`, since the answer is awaited on the path built from it.
QCoro::Task<std::optional<PortalResponse>> ScreenCastPortal::request(
    QString method, QVariantList arguments, QString token, std::chrono::milliseconds timeout) {
    PortalRequest call(bus_, service_);
    const std::optional<PortalResponse> response =
        co_await call.call(kInterface, method, arguments, token, timeout);
    if (!response || response->code != 0) co_return std::nullopt;
    co_return response;
}

// Desktops that cannot draw the pointer into the picture leave it out.
QCoro::Task<uint> ScreenCastPortal::cursorModes(std::chrono::milliseconds timeout) {
    const auto modes = co_await portalProperty(bus_, service_, kInterface,
                                               QStringLiteral("AvailableCursorModes"), timeout);
    // A portal that does not answer for the property gives 0, which selectArguments() reads as no
    // pointer support; the cast goes on without it.
    co_return modes ? modes->toUInt() : 0u;
}

QCoro::Task<std::optional<CastGrant>> ScreenCastPortal::open(QString restoreToken,
                                                             std::chrono::milliseconds timeout) {
    close();
    if (!bus_.isConnected()) co_return std::nullopt;
    const QString createToken = PortalRequest::newToken();
    const QVariantList createArgs = createArguments(createToken);
    const auto created =
        co_await request(QStringLiteral("CreateSession"), createArgs, createToken, timeout);
    if (!created) co_return std::nullopt;
    const QString session = sessionOf(created->results);
    if (session.isEmpty()) co_return std::nullopt;
    // Stored before the remaining steps, so that close() can end the session if one of them fails.
    // The steps themselves use the local copy, since a Closed signal during a wait empties
    // `session_`.
    session_ = session;
    watch(session);

    const uint cursor = co_await cursorModes(timeout);
    const QString selectToken = PortalRequest::newToken();
    const QVariantList selectArgs = selectArguments(session, selectToken, restoreToken, cursor);
    const auto selected =
        co_await request(QStringLiteral("SelectSources"), selectArgs, selectToken, timeout);
    if (!selected) {
        close();
        co_return std::nullopt;
    }

    const QString startToken = PortalRequest::newToken();
    // The empty string is the parent window: none is named for the desktop's dialog.
    const QVariantList startArgs{sessionArgument(session), QString(), tokenOptions(startToken)};
    const auto started = co_await request(QStringLiteral("Start"), startArgs, startToken, timeout);
    std::vector<CastStream> streams;
    if (started) streams = streamsOf(started->results);
    // Covers both a failed request and a success that lists no stream.
    if (streams.empty()) {
        close();
        co_return std::nullopt;
    }

    QDBusMessage openRemote = QDBusMessage::createMethodCall(service_, portalObject(), kInterface,
                                                             QStringLiteral("OpenPipeWireRemote"));
    openRemote << sessionArgument(session) << QVariantMap();
    // This method returns its file descriptor in the reply itself, not through a Request signal,
    // so it is called directly and not with request().
    QDBusPendingCall pending = bus_.asyncCall(openRemote, int(timeout.count()));
    co_await pending;
    const QDBusPendingReply<QDBusUnixFileDescriptor> remote = pending;
    if (remote.isError() || !remote.value().isValid()) {
        close();
        co_return std::nullopt;
    }
    // `started` holds a value here, because the streams could only be filled from it.
    co_return CastGrant{session, std::move(streams), remote.value(),
                        started->results.value(QStringLiteral("restore_token")).toString()};
}

// A file that cannot be opened gives an empty token, the same as a first run.
QString loadRestoreToken(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A token is a short text; anything larger is not one.
    return QString::fromUtf8(f.read(4096)).trimmed();
}

bool saveRestoreToken(const QString& file, const QString& token) {
    // Removing a file that is not there counts as success.
    if (token.isEmpty()) return !QFileInfo::exists(file) || QFile::remove(file);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the token is written, so its text is not in the file under wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(token.toUtf8());
    // QSaveFile writes to a temporary file and puts it in place here; after a failed write this
    // returns false and the old token stays.
    return f.commit();
}

// With XDG_STATE_HOME unset and a home of /home/u, the folder is
// /home/u/.local/state/velto-capture.
QString restoreTokenFile() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("velto-capture/screencast-restore-token"));
}

}  // namespace velto::host
