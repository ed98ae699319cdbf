#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>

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

// A call that reached a served object but is still queued for it answers the caller when it is
// dropped, so the calls are dropped while their connection still exists.
PrivateBus::~PrivateBus() {
    for (const auto& [path, object] : served_) {
        service_->unregisterObject(path, QDBusConnection::UnregisterTree);
        QCoreApplication::removePostedEvents(object);
    }
    service_.reset();
    client_.reset();
    QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(clientName_);
    daemon_.kill();
    daemon_.waitForFinished();
}

bool PrivateBus::serve(const QString& path, QDBusVirtualObject& object,
                       QDBusConnection::VirtualObjectRegisterOption options) {
    if (!service_->registerVirtualObject(path, &object, options)) return false;
    served_.emplace_back(path, &object);
    return true;
}

bool PrivateBus::connected() const {
    return service_ && client_ && service_->isConnected() && client_->isConnected();
}

}  // namespace velto::test
