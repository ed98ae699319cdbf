#include "private_bus.h"

namespace velto::test {

PrivateBus::PrivateBus(const QString& name)
    : serviceName_(name + QStringLiteral("-service")),
      clientName_(name + QStringLiteral("-client")) {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000)) return;
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    service_.emplace(QDBusConnection::connectToBus(address, serviceName_));
    client_.emplace(QDBusConnection::connectToBus(address, clientName_));
}

PrivateBus::~PrivateBus() {
    service_.reset();
    client_.reset();
    QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(clientName_);
    daemon_.kill();
    daemon_.waitForFinished();
}

bool PrivateBus::connected() const {
    return service_ && client_ && service_->isConnected() && client_->isConnected();
}

}  // namespace velto::test
