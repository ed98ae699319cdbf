#pragma once

// A desktop's ScreenCast portal as the tests play it: it grants one stream at once (no dialog),
// hands out the PipeWire connection it is given, and records what it was sent.

#include "portal_request.h"
#include "portal_stream.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QPoint>
#include <QSize>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace velto::host {

class FakeScreenCastPortal : public QDBusVirtualObject {
public:
    // What the portal answers.
    uint cursorModes = 1 | 2;
    uint startCode = 0;
    PortalStreams streams;
    QString restoreToken = QStringLiteral("token-1");
    QDBusUnixFileDescriptor remote;

    // What it was sent.
    std::vector<QString> members;
    QString session;
    QVariantMap selectOptions;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        registerPortalStreamTypes();
        members.push_back(m.member());
        if (m.member() == "Get") {
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(cursorModes))));
        } else if (m.member() == "CreateSession") {
            const auto options = qdbus_cast<QVariantMap>(m.arguments().value(0));
            session = "/org/freedesktop/portal/desktop/session/test/" +
                      options.value("session_handle_token").toString();
            answer(m, bus, options, 0, {{"session_handle", session}});
        } else if (m.member() == "SelectSources") {
            selectOptions = qdbus_cast<QVariantMap>(m.arguments().value(1));
            answer(m, bus, selectOptions, 0, {});
        } else if (m.member() == "Start") {
            const auto options = qdbus_cast<QVariantMap>(m.arguments().value(2));
            QVariantMap results{{"streams", QVariant::fromValue(streams)}};
            if (!restoreToken.isEmpty()) results.insert("restore_token", restoreToken);
            answer(m, bus, options, startCode, results);
        } else if (m.member() == "OpenPipeWireRemote") {
            bus.send(m.createReply(QVariant::fromValue(remote)));
        } else {
            bus.send(m.createReply());
        }
        return true;
    }

    // Whether the client closes the session it opened last; Close needs no answer, so the
    // client does not wait for it.
    bool closesSession() {
        return QTest::qWaitFor([this] { return !members.empty() && members.back() == "Close"; },
                               5000);
    }

    // What a desktop's portal hands out: a connection to the user's PipeWire daemon; -1 when
    // there is none.
    static int pipewireConnection() {
        const QByteArray path = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                    .filePath(QStringLiteral("pipewire-0"))
                                    .toLocal8Bit();
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    }

    static PortalStream stream(uint node, QPoint position, QSize size) {
        return {node,
                {{"position", QVariant::fromValue(pair(position.x(), position.y()))},
                 {"size", QVariant::fromValue(pair(size.width(), size.height()))}}};
    }

private:
    // (ii) on the bus.
    static QDBusArgument pair(int a, int b) {
        QDBusArgument arg;
        arg.beginStructure();
        arg << a << b;
        arg.endStructure();
        return arg;
    }

    // The reply names the request; its Response follows as a signal.
    static void answer(const QDBusMessage& m, const QDBusConnection& bus,
                       const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString request =
            portalRequestPath(m.service(), options.value("handle_token").toString());
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        bus.send(response);
    }
};

}  // namespace velto::host
