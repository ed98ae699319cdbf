#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <optional>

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

private:
    QString serviceName_, clientName_;
    QProcess daemon_;
    std::optional<QDBusConnection> service_, client_;
};

}  // namespace velto::test
