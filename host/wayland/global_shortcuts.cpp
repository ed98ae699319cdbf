/*
 * Offers shortcuts to the desktop portal over D-Bus and turns its Activated signals into
 * activated(id). bind() first creates a session, then binds the shortcuts in it and returns the
 * ids the desktop reports as bound. session_ holds the path of the current session, and
 * onActivated() drops signals that name another. Since bind() is suspended while the desktop
 * answers, generation_ counts its calls, so that an overtaken one can tell and give up.
 */
#include "global_shortcuts.h"

#include "portal_shortcut.h"

#include <QCoroDBus>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>

namespace velto::host {
namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Ids travel as text: 2 is sent as "velto-hotkey-2", and idOf() turns it back into 2.
const QString kIdPrefix = QStringLiteral("velto-hotkey-");

QVariantMap tokenOptions(const QString& token) {
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    return options;
}

QVariantList createArguments(const QString& token) {
    QVariantMap options = tokenOptions(token);
    // A second, separate token: handle_token names the request object, this one the session that
    // outlives it.
    options.insert(QStringLiteral("session_handle_token"), PortalRequest::newToken());
    return {options};
}

QVariantList bindArguments(const QString& session, const std::vector<ShortcutOffer>& offers,
                           const QString& token) {
    PortalShortcuts shortcuts;
    for (const ShortcutOffer& o : offers) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), o.description);
        if (!o.trigger.isEmpty()) properties.insert(QStringLiteral("preferred_trigger"), o.trigger);
        shortcuts.push_back({kIdPrefix + QString::number(o.id), properties});
    }
    // Order and types follow the portal's BindShortcuts signature: session path, shortcuts, parent
    // window, options.
    return {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts),
            QString(), tokenOptions(token)};
}

// The session's path from CreateSession's results: a string in the portal's text, an object
// path in some implementations.
QString sessionOf(const QVariantMap& results) {
    const QVariant v = results.value(QStringLiteral("session_handle"));
    if (v.userType() == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.toString();
}

std::optional<int32_t> idOf(const QString& shortcut) {
    if (!shortcut.startsWith(kIdPrefix)) return std::nullopt;
    // Without this flag a malformed number such as "velto-hotkey-x" would pass as id 0.
    bool ok = false;
    const int id = shortcut.mid(kIdPrefix.size()).toInt(&ok);
    return ok ? std::optional<int32_t>(id) : std::nullopt;
}

std::vector<int32_t> boundIds(const QVariantMap& results) {
    std::vector<int32_t> ids;
    const QVariant v = results.value(QStringLiteral("shortcuts"));
    // Qt hands over a nested D-Bus structure it has not unpacked as a QDBusArgument. A missing
    // entry or another type gives an empty list, which bind() returns as an answer with nothing
    // bound, not as a failure.
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return ids;
    const PortalShortcuts shortcuts = qdbus_cast<PortalShortcuts>(v.value<QDBusArgument>());
    for (const PortalShortcut& s : shortcuts)
        if (const auto id = idOf(s.id)) ids.push_back(*id);
    return ids;
}

// Takes Windows virtual-key codes, in which letters and digits equal their ASCII capitals and
// digits. The F keys are consecutive: 0x7B gives 0x7B - 0x70 + 1 = 12, so "F12". Other keys give
// an empty name.
QString keyName(int32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QString(QChar(vk).toLower());
    if (vk == 0x2C) return QStringLiteral("Print");
    if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    return {};
}

}  // namespace

// Modifiers are a bit set: 0x6 with 'S' holds 0x2 and 0x4 and gives "CTRL+SHIFT+s". A key without
// a name empties the whole trigger instead of leaving bare modifiers, and bindArguments() omits an
// empty trigger.
QString portalTrigger(int32_t modifiers, int32_t virtualKey) {
    const QString key = keyName(virtualKey);
    if (key.isEmpty()) return {};
    QString trigger;
    if (modifiers & 0x2) trigger += QStringLiteral("CTRL+");
    if (modifiers & 0x1) trigger += QStringLiteral("ALT+");
    if (modifiers & 0x4) trigger += QStringLiteral("SHIFT+");
    if (modifiers & 0x8) trigger += QStringLiteral("LOGO+");
    return trigger + key;
}

QString shortcutDescription(int32_t id) {
    switch (id) {
        case 1:
            return QStringLiteral("Take a screenshot");
        case 2:
            return QStringLiteral("Start or stop a recording");
        case 3:
            return QStringLiteral("Take a screenshot (Print Screen)");
        default:
            return QStringLiteral("VELTO CAPTURE shortcut %1").arg(id);
    }
}

GlobalShortcuts::GlobalShortcuts(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {
    // Qt can put a custom type into a D-Bus message only once it is registered, so this comes
    // before any bind().
    registerPortalShortcutTypes();
    // Connected once for the object's lifetime, before a session exists; onActivated() sorts the
    // signals by session. A failure is only logged, so bind() can still succeed while no press is
    // heard.
    if (!bus_.connect(service_, portalObject(), kInterface, QStringLiteral("Activated"), this,
                      SLOT(onActivated(QDBusMessage))))
        qWarning("The desktop's global shortcuts cannot be heard: %s",
                 qPrintable(bus_.lastError().message()));
}

GlobalShortcuts::~GlobalShortcuts() {
    closeSession();
}

void GlobalShortcuts::closeSession() {
    if (session_.isEmpty()) return;
    closeSession(session_);
    session_.clear();
}

void GlobalShortcuts::closeSession(const QString& session) {
    // The reply is not waited for, so closing does not block the destructor or a new binding, and
    // a failed close goes unnoticed.
    bus_.asyncCall(QDBusMessage::createMethodCall(service_, session,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")));
}

// Read from the message itself: the session handle is an object path, a string in some
// implementations.
void GlobalShortcuts::onActivated(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (session_.isEmpty() || args.size() < 2) return;
    const QVariant& session = args.at(0);
    const QString path = session.userType() == qMetaTypeId<QDBusObjectPath>()
                             ? session.value<QDBusObjectPath>().path()
                             : session.toString();
    // A press from a session already replaced may still be on its way; its id could mean something
    // else by now.
    if (path != session_) return;
    if (const auto id = idOf(args.at(1).toString())) Q_EMIT activated(*id);
}

// The portal's front end shows the interface, and answers its version, only where a backend of
// the desktop gives the service.
QCoro::Task<bool> GlobalShortcuts::available(std::chrono::milliseconds timeout) {
    if (!bus_.isConnected()) co_return false;
    const auto version =
        co_await portalProperty(bus_, service_, kInterface, QStringLiteral("version"), timeout);
    co_return version.has_value();
}

QCoro::Task<std::optional<std::vector<int32_t>>> GlobalShortcuts::bind(
    std::vector<ShortcutOffer> offers, std::chrono::milliseconds timeout) {
    // A later binding replaces this one, and the object may go while the desktop answers.
    const QPointer<GlobalShortcuts> self(this);
    // Taken before the first co_await. If two calls overlap as 4 and 5, the first finds 5 on
    // resuming and gives up.
    const uint64_t generation = ++generation_;
    // The old session goes before the new one is requested, so until session_ is set again
    // onActivated() ignores every press.
    closeSession();
    PortalRequest creating(bus_, service_);
    const QString createToken = PortalRequest::newToken();
    const QVariantList createArgs = createArguments(createToken);
    const std::optional<PortalResponse> created = co_await creating.call(
        kInterface, QStringLiteral("CreateSession"), createArgs, createToken, timeout);
    // Response code 0 is the portal's success; other codes mean that the user cancelled or the
    // request ended otherwise.
    if (!self || !created || created->code != 0) co_return std::nullopt;
    const QString session = sessionOf(created->results);
    if (session.isEmpty()) co_return std::nullopt;
    // This session was not stored in session_, so neither the later bind() nor the destructor
    // knows of it; it has to be closed here by its own path.
    if (generation != generation_) {
        closeSession(session);
        co_return std::nullopt;
    }
    // Stored before the shortcuts are bound, so that a later bind() or the destructor can close
    // the session while the desktop is still asking the user.
    session_ = session;

    PortalRequest binding(bus_, service_);
    const QString bindToken = PortalRequest::newToken();
    const QVariantList bindArgs = bindArguments(session, offers, bindToken);
    const std::optional<PortalResponse> bound = co_await binding.call(
        kInterface, QStringLiteral("BindShortcuts"), bindArgs, bindToken, timeout);
    // self is tested first because generation_ belongs to an object that may be gone by now.
    if (!self || generation != generation_ || !bound || bound->code != 0) co_return std::nullopt;
    co_return boundIds(bound->results);
}

}  // namespace velto::host
