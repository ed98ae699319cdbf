#pragma once

// One entry of the GlobalShortcuts portal's a(sa{sv}) shortcut lists, as the portal and anything
// speaking for it (the tests' own portal) read and write it on the bus.

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace velto::host {

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

inline QDBusArgument& operator<<(QDBusArgument& a, const PortalShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

inline const QDBusArgument& operator>>(const QDBusArgument& a, PortalShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace velto::host

Q_DECLARE_METATYPE(velto::host::PortalShortcut)
Q_DECLARE_METATYPE(velto::host::PortalShortcuts)

namespace velto::host {

// Makes the lists known to QtDBus; once per process is enough, more calls do nothing.
inline void registerPortalShortcutTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

}  // namespace velto::host
