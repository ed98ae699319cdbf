// A desktop's ScreenCast backend for the recording tests (tests/host/wayland/cast_session.sh): the
// real portal front end (xdg-desktop-portal) finds it through a .portal file and forwards the
// program's calls to it. It grants each cast at once, as a desktop does with a node of its own in
// PipeWire: GStreamer's colour bars (320 × 240, 30 a second) shown as a monitor of
// VELTO_CAST_SIZE ("WxH") at the desktop's top-left corner. It gives the front end data to keep
// so that the next cast is restored without asking. The tests drive it through
// org.velto.TestPortal: CloseSessions ends every cast as a desktop's "stop sharing" does (the
// session closes and its node goes), and Restored tells what restore data the last SelectSources
// brought back ("" for none).
#include "portal_stream.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <map>
#include <memory>

#include <cstdio>

namespace {

const QString kName = QStringLiteral("org.freedesktop.impl.portal.desktop.velto");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.impl.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.impl.portal.Session");
const QString kTest = QStringLiteral("org.velto.TestPortal");
// What the restore data names: the one monitor there is.
const QString kRestoreKey = QStringLiteral("velto-test-monitor");

QDBusArgument pair(int a, int b) {
    QDBusArgument arg;
    arg.beginStructure();
    arg << a << b;
    arg.endStructure();
    return arg;
}

// (suv): the backend's name for its data, a version and the data.
QDBusArgument restoreData(const QString& key) {
    QDBusArgument arg;
    arg.beginStructure();
    arg << QStringLiteral("velto-test") << 1u << QDBusVariant(key);
    arg.endStructure();
    return arg;
}

QString restoredKey(const QVariant& v) {
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return {};
    const QDBusArgument arg = v.value<QDBusArgument>();
    QString owner;
    uint version = 0;
    QDBusVariant data;
    arg.beginStructure();
    arg >> owner >> version >> data;
    arg.endStructure();
    return data.variant().toString();
}

// The PipeWire node named `name`; 0 while there is none.
uint nodeNamed(const QString& name) {
    QProcess list;
    list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
    if (!list.waitForFinished(5000)) return 0;
    static const QRegularExpression id(QStringLiteral(R"(^\s*id (\d+),)"));
    uint node = 0;
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        if (const auto m = id.match(line); m.hasMatch()) node = m.captured(1).toUInt();
        if (line.contains(QStringLiteral("node.name = \"%1\"").arg(name))) return node;
    }
    return 0;
}

// One cast's picture: a GStreamer pipeline offering the colour bars as a node of its own.
std::unique_ptr<QProcess> startSource(const QString& name) {
    auto gst = std::make_unique<QProcess>();
    gst->setProcessChannelMode(QProcess::ForwardedChannels);
    gst->start(
        QStringLiteral("gst-launch-1.0"),
        {"-q", "videotestsrc", "is-live=true", "!",
         "video/x-raw,format=BGRx,width=320,height=240,framerate=30/1", "!", "pipewiresink",
         "mode=provide",
         QStringLiteral("stream-properties=p,media.class=Video/Source,node.name=%1").arg(name)});
    return gst;
}

class Backend : public QDBusVirtualObject {
public:
    Backend(int w, int h) : w_(w), h_(h) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        const QList<QVariant> args = m.arguments();
        if (m.member() == "GetAll" || m.member() == "Get") {
            bus.send(m.createReply(m.member() == "Get"
                                       ? QVariant::fromValue(QDBusVariant(
                                             properties().value(args.value(1).toString())))
                                       : QVariant(properties())));
        } else if (m.interface() == kScreenCast && m.member() == "CreateSession") {
            sessions_[qvariant_cast<QDBusObjectPath>(args.value(1)).path()];
            answer(m, bus, {});
        } else if (m.interface() == kScreenCast && m.member() == "SelectSources") {
            const auto options = qdbus_cast<QVariantMap>(args.value(3));
            restored_ = restoredKey(options.value(QStringLiteral("restore_data")));
            answer(m, bus, {});
        } else if (m.interface() == kScreenCast && m.member() == "Start") {
            const QString session = qvariant_cast<QDBusObjectPath>(args.value(1)).path();
            const QString name = QStringLiteral("velto-cast-%1").arg(++casts_);
            sessions_[session] = startSource(name);
            answerWhenShown(m, bus, name, 0);
        } else if (m.interface() == kSession && m.member() == "Close") {
            sessions_.erase(m.path());
            bus.send(m.createReply());
        } else if (m.interface() == kTest && m.member() == "CloseSessions") {
            for (const auto& [session, source] : sessions_)
                bus.send(QDBusMessage::createSignal(session, kSession, QStringLiteral("Closed")));
            bus.send(m.createReply(uint(sessions_.size())));
            sessions_.clear();
        } else if (m.interface() == kTest && m.member() == "Restored") {
            bus.send(m.createReply(restored_));
        } else {
            bus.send(m.createReply());
        }
        return true;
    }

private:
    // Start's answer waits for the cast's node, as a desktop's does.
    void answerWhenShown(QDBusMessage m, QDBusConnection bus, QString name, int tries) {
        const uint node = nodeNamed(name);
        if (node == 0 && tries < 100) {
            QTimer::singleShot(100, [=, this] { answerWhenShown(m, bus, name, tries + 1); });
            return;
        }
        const velto::host::PortalStreams streams{{node,
                                                  {{"position", QVariant::fromValue(pair(0, 0))},
                                                   {"size", QVariant::fromValue(pair(w_, h_))},
                                                   {"source_type", 1u}}}};
        answer(m, bus,
               {{"streams", QVariant::fromValue(streams)},
                {"persist_mode", 2u},
                {"restore_data", QVariant::fromValue(restoreData(kRestoreKey))}});
    }

    static QVariantMap properties() {
        return {{"AvailableSourceTypes", 1u}, {"AvailableCursorModes", 1u | 2u}, {"version", 4u}};
    }

    // The backend's answers are the replies themselves: (u response, a{sv} results).
    static void answer(const QDBusMessage& m, const QDBusConnection& bus,
                       const QVariantMap& results) {
        QDBusMessage reply = m.createReply();
        reply << 0u << results;
        bus.send(reply);
    }

    int w_, h_;
    int casts_ = 0;
    // Each open session and the picture of its cast, which ends with it.
    std::map<QString, std::unique_ptr<QProcess>> sessions_;
    QString restored_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    velto::host::registerPortalStreamTypes();
    const QStringList size = qEnvironmentVariable("VELTO_CAST_SIZE").split(u'x');
    if (size.size() != 2) {
        std::fprintf(stderr, "needs VELTO_CAST_SIZE\n");
        return 2;
    }
    Backend backend(size.at(0).toInt(), size.at(1).toInt());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(kObject, &backend, QDBusConnection::SubPath) ||
        !bus.registerService(kName)) {
        std::fprintf(stderr, "cannot take the backend's name on the session bus\n");
        return 1;
    }
    return app.exec();
}
