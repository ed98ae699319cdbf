// The desktop portal for the whole-program recording test (tests/host/wayland/cast_program.sh):
// ScreenCast alone, on the session bus under the portal's own name, granting the PipeWire node
// VELTO_CAST_NODE as a monitor of VELTO_CAST_SIZE ("WxH") at the desktop's top-left corner.
#include "fake_screencast_portal.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using velto::host::FakeScreenCastPortal;
    const QStringList size = qEnvironmentVariable("VELTO_CAST_SIZE").split(u'x');
    const uint node = qEnvironmentVariable("VELTO_CAST_NODE").toUInt();
    const int remote = FakeScreenCastPortal::pipewireConnection();
    if (size.size() != 2 || node == 0 || remote < 0) {
        std::fprintf(stderr, "needs VELTO_CAST_NODE, VELTO_CAST_SIZE and a PipeWire daemon\n");
        return 2;
    }
    FakeScreenCastPortal portal;
    portal.remote = QDBusUnixFileDescriptor(remote);
    close(remote);
    portal.streams = {
        FakeScreenCastPortal::stream(node, {0, 0}, {size.at(0).toInt(), size.at(1).toInt()})};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(velto::host::portalObject(), &portal,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(velto::host::portalService())) {
        std::fprintf(stderr, "cannot take the portal's name on the session bus\n");
        return 1;
    }
    return app.exec();
}
