#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace velto::host {

inline QString portalService() {
    return QStringLiteral("org.freedesktop.portal.Desktop");
}
inline QString portalObject() {
    return QStringLiteral("/org/freedesktop/portal/desktop");
}

// The object path a desktop portal gives the request made with `token` by the connection named
// `uniqueName` (":1.42" becomes "1_42"): known before the call, so that its answer cannot be
// missed.
QString portalRequestPath(const QString& uniqueName, const QString& token);

// The property `name` of the portal's `interface` on `service`; none when the portal does not
// answer it within `timeout` (the front end shows an interface only where a backend gives it).
QCoro::Task<std::optional<QVariant>> portalProperty(QDBusConnection bus, QString service,
                                                    QString interface, QString name,
                                                    std::chrono::milliseconds timeout);

// What a portal request answered: 0 success, 1 cancelled by the user, 2 any other end.
struct PortalResponse {
    uint code = 2;
    QVariantMap results;
};

// One call of a desktop portal method that answers through an org.freedesktop.portal.Request
// signal. Listens on the request's path before the call, as the portal documentation asks.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // `service`: the desktop portal's bus name (another for a test's own portal).
    explicit PortalRequest(QDBusConnection bus, QString service = portalService());

    // A fresh token for `handle_token`, unique in this process.
    static QString newToken();

    // Calls `method` of `interface` on the desktop portal with `arguments`, whose options carry
    // `token` as their handle_token, and waits for the request's answer. None when the portal is
    // not there, refuses the call, or does not answer within `timeout`.
    QCoro::Task<std::optional<PortalResponse>> call(QString interface, QString method,
                                                    QVariantList arguments, QString token,
                                                    std::chrono::milliseconds timeout);

Q_SIGNALS:
    void answered();

private Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results);

private:
    bool listen(const QString& path);
    void stopListening();

    QDBusConnection bus_;
    QString service_;
    QString path_;
    std::optional<PortalResponse> response_;
};

}  // namespace velto::host
