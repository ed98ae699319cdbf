#pragma once

#include "portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

namespace velto::host {

// A hotkey offered to the desktop: the app's id, what it does, and the trigger it would like in
// the shortcut format of the desktop portals ("CTRL+SHIFT+a"); empty lets the desktop choose.
struct ShortcutOffer {
    int32_t id = 0;
    QString description;
    QString trigger;
};

// The portal's trigger for the app's modifier flags (Alt 1, Ctrl 2, Shift 4, Super 8) and
// Windows virtual-key code; empty for a key without a name here.
QString portalTrigger(int32_t modifiers, int32_t virtualKey);
// What the hotkey of this id does, as the desktop's shortcut settings show it.
QString shortcutDescription(int32_t id);

// The desktop's GlobalShortcuts portal (KDE Plasma 5.27+, GNOME 48+): the program's hotkeys
// reach it whatever window has the focus. Each binding opens a session of its own and closes the
// one before; the desktop may ask the user to confirm or change the triggers.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    explicit GlobalShortcuts(QDBusConnection bus, QString service = portalService());
    ~GlobalShortcuts() override;

    // Whether the desktop has the portal at all (a refusal later is another matter).
    QCoro::Task<bool> available(std::chrono::milliseconds timeout);
    // The ids the desktop bound; none when it has no such portal, refused or did not answer.
    QCoro::Task<std::optional<std::vector<int32_t>>> bind(std::vector<ShortcutOffer> offers,
                                                          std::chrono::milliseconds timeout);

Q_SIGNALS:
    void activated(int32_t id);

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);

private:
    void closeSession();
    void closeSession(const QString& session);

    QDBusConnection bus_;
    QString service_;
    QString session_;
    uint64_t generation_ = 0;
};

}  // namespace velto::host
