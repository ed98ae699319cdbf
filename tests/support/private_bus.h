#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QDBusVirtualObject;

namespace velto::test {

// A D-Bus daemon of a test's own with two connections to it: one for the fake service the test
// plays, one for the code under test. The daemon ends with it.
class PrivateBus {
public:
    // The connections are named `name`-service and `name`-client.
    explicit PrivateBus(const QString& name);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool connected() const;
    QDBusConnection& service() { return *service_; }
    QDBusConnection& client() { return *client_; }

    // Serves `object` at `path` on the service connection until the bus ends, which the object
    // must outlive.
    bool serve(const QString& path, QDBusVirtualObject& object,
               QDBusConnection::VirtualObjectRegisterOption options = QDBusConnection::SingleNode);

private:
    QString serviceName_, clientName_;
    QProcess daemon_;
    std::optional<QDBusConnection> service_, client_;
    std::vector<std::pair<QString, QDBusVirtualObject*>> served_;
};

}  // namespace velto::test
