/*
 * Calls a desktop portal over D-Bus and waits for its answer, which comes as a Response signal on
 * a request object and not in the method's reply. call() works out that object's path from the
 * token, subscribes, sends, and waits until onResponse() has stored the answer or the time is up.
 * path_ and response_ hold the state of one request, so an object serves one call at a time.
 */
#include "portal_request.h"

#include <QCoreApplication>
#include <QCoroDBus>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <atomic>

namespace velto::host {
namespace {

const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

// The sender ":1.42" with the token "velto7_1" gives a path ending in "request/1_42/velto7_1".
QString portalRequestPath(const QString& uniqueName, const QString& token) {
    QString sender = uniqueName.startsWith(u':') ? uniqueName.mid(1) : uniqueName;
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QCoro::Task<std::optional<QVariant>> portalProperty(QDBusConnection bus, QString service,
                                                    QString interface, QString name,
                                                    std::chrono::milliseconds timeout) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, portalObject(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interface << name;
    QDBusPendingCall pending = bus.asyncCall(get, int(timeout.count()));
    co_await pending;
    const QDBusPendingReply<QDBusVariant> reply = pending;
    if (reply.isError()) co_return std::nullopt;
    co_return reply.value().variant();
}

PortalRequest::PortalRequest(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

QString PortalRequest::newToken() {
    // The process id separates programs on the same bus, and the atomic counter separates requests
    // within one, from any thread.
    static std::atomic<int> next{0};
    return QStringLiteral("velto%1_%2").arg(QCoreApplication::applicationPid()).arg(++next);
}

bool PortalRequest::listen(const QString& path) {
    stopListening();
    if (!bus_.connect(service_, path, kRequest, QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap))))
        return false;
    // Kept only after connecting has worked, so that stopListening() undoes just what was done.
    path_ = path;
    return true;
}

void PortalRequest::stopListening() {
    if (path_.isEmpty()) return;
    bus_.disconnect(service_, path_, kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
    path_.clear();
}

void PortalRequest::onResponse(uint code, const QVariantMap& results) {
    // The answer may come before the reply to the call itself: it is kept until asked for.
    if (response_) return;
    response_ = PortalResponse{code, results};
    Q_EMIT answered();
}

QCoro::Task<std::optional<PortalResponse>> PortalRequest::call(QString interface, QString method,
                                                               QVariantList arguments,
                                                               QString token,
                                                               std::chrono::milliseconds timeout) {
    if (!bus_.isConnected()) co_return std::nullopt;
    // `token` must be the one the caller put into `arguments` as handle_token, or the portal
    // answers on another path.
    const QString expected = portalRequestPath(bus_.baseService(), token);
    response_.reset();
    // Subscribed before the call is sent: a signal that came earlier than the subscription would
    // be lost.
    if (!listen(expected)) co_return std::nullopt;

    QDBusMessage message =
        QDBusMessage::createMethodCall(service_, portalObject(), interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus_.asyncCall(message, int(timeout.count()));
    co_await pending;
    const QDBusPendingReply<QDBusObjectPath> reply = pending;
    if (reply.isError()) {
        stopListening();
        co_return std::nullopt;
    }
    // Portals older than the handle_token rule answer on a path of their own choice.
    const QString handle = reply.value().path();
    if (!response_ && handle != expected) listen(handle);
    // If the answer came during the wait above, answered() has already been emitted, and waiting
    // for it now would last the whole timeout.
    if (!response_) co_await qCoro(this, &PortalRequest::answered, timeout);
    stopListening();
    // Still empty when no answer came in time.
    co_return response_;
}

}  // namespace velto::host
