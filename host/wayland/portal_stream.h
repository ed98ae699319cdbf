#pragma once

// One entry of the ScreenCast portal's a(ua{sv}) stream lists: the PipeWire node that carries the
// picture and what the desktop tells of it (position, size, source type).

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QVariantMap>

namespace velto::host {

struct PortalStream {
    uint node = 0;
    QVariantMap properties;
};
using PortalStreams = QList<PortalStream>;

inline QDBusArgument& operator<<(QDBusArgument& a, const PortalStream& s) {
    a.beginStructure();
    a << s.node << s.properties;
    a.endStructure();
    return a;
}

inline const QDBusArgument& operator>>(const QDBusArgument& a, PortalStream& s) {
    a.beginStructure();
    a >> s.node >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace velto::host

Q_DECLARE_METATYPE(velto::host::PortalStream)
Q_DECLARE_METATYPE(velto::host::PortalStreams)

namespace velto::host {

// Makes the lists known to QtDBus; once per process is enough, more calls do nothing.
inline void registerPortalStreamTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalStream>();
        qDBusRegisterMetaType<PortalStreams>();
        return true;
    }();
    (void)registered;
}

}  // namespace velto::host
