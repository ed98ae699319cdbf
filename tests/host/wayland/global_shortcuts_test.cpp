// Our side of the GlobalShortcuts portal conversation, against a portal of the test's own on a
// private bus: no desktop here has the portal.
#include "global_shortcuts.h"
#include "portal_shortcut.h"
#include "wayland_platform.h"

#include "support/private_bus.h"
#include "support/wait_for.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// Drives GlobalShortcuts, and the Wayland platform built over it, with real D-Bus messages to a
// fake portal. The fixture serves the portal and takes its name on the service connection, while
// the code under test calls from the client connection. FakePortal answers each call and keeps
// what it received, which the tests then compare with what they offered. Presses travel the other
// way: activate() emits a signal from the service connection, and the test runs the event loop
// until it arrives. The PortalTrigger test uses no bus.
const QString kName = QStringLiteral("org.velto.TestPortal");

// Answers CreateSession and BindShortcuts as a desktop that binds every shortcut offered, after
// the call's reply, and records what it was sent.
class FakePortal : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Chooses by member name alone, whatever the interface or path. Each branch sends a reply, so
    // the result is true in every case.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        members.push_back(m.member());
        if (m.member() == "CreateSession") {
            const auto options = qdbus_cast<QVariantMap>(m.arguments().value(0));
            // For a received call, service() is the caller's bus name. With the caller's own
            // handle_token it gives a path the client can work out for itself before the reply
            // comes.
            const QString request =
                portalRequestPath(m.service(), options.value("handle_token").toString());
            session = "/org/freedesktop/portal/desktop/session/test/" +
                      options.value("session_handle_token").toString();
            answer(m, bus, request, {{"session_handle", session}});
        } else if (m.member() == "BindShortcuts") {
            // The arguments are session, shortcuts, parent window and options, so the options
            // stand at index 3 here and at 0 in CreateSession.
            boundSession = qdbus_cast<QDBusObjectPath>(m.arguments().value(0)).path();
            offered = qdbus_cast<PortalShortcuts>(m.arguments().value(1));
            const auto options = qdbus_cast<QVariantMap>(m.arguments().value(3));
            const QString request =
                portalRequestPath(m.service(), options.value("handle_token").toString());
            // Sending the whole offer back, in its order, is what makes each shortcut count as
            // bound.
            answer(m, bus, request, {{"shortcuts", QVariant::fromValue(offered)}});
        } else if (m.member() == "Get") {
            // Any property reads as 1, wrapped in a variant as the Properties interface requires.
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(1u))));
        } else {
            // Close lands here: it gets an empty reply, and its name is already in members for the
            // test that counts it.
            bus.send(m.createReply());
        }
        return true;
    }

    std::vector<QString> members;
    QString session, boundSession;
    // Replaced by each BindShortcuts. Tests also poll its size to learn that the call has arrived.
    PortalShortcuts offered;

private:
    static void answer(const QDBusMessage& m, const QDBusConnection& bus, const QString& request,
                       const QVariantMap& results) {
        // The reply goes out before the signal, so the client knows the request's path by the time
        // its Response comes.
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Response code 0 means success; a portal uses other codes for a cancelled or failed
        // request.
        response << 0u << results;
        bus.send(response);
    }
};

// A D-Bus daemon of the test's own, with the fake portal on one connection.
class GlobalShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shortcut types must be known to Qt D-Bus before a message carrying them is read or
        // written.
        registerPortalShortcutTypes();
        bus = std::make_unique<test::PrivateBus>(QStringLiteral("shortcuts"));
        ASSERT_TRUE(bus->connected());
        service = &bus->service();
        client = &bus->client();
        // SubPath brings calls on the session paths below the portal object, such as Close, to the
        // same handler.
        ASSERT_TRUE(bus->serve(portalObject(), portal, QDBusConnection::SubPath));
        // The name is taken last, so whoever finds it also finds the object behind it.
        ASSERT_TRUE(service->registerService(kName));
    }
    // Members are destroyed in reverse order, which would end the portal before the bus. Resetting
    // the bus here ends it while the object it serves still exists.
    void TearDown() override { bus.reset(); }

    // Only sends: the press is heard once the test runs the event loop. The number after the
    // shortcut's id is a timestamp.
    void activate(const QString& session, const QString& shortcut) {
        QDBusMessage signal = QDBusMessage::createSignal(
            portalObject(), QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1)
               << QVariantMap();
        service->send(signal);
    }

    std::unique_ptr<test::PrivateBus> bus;
    FakePortal portal;
    // Both pointers lead into bus, so they hold only from SetUp to TearDown.
    QDBusConnection* service = nullptr;
    QDBusConnection* client = nullptr;
};

TEST_F(GlobalShortcutsTest, BindsTheHotkeysWithTheirTriggersAndHearsTheirPresses) {
    GlobalShortcuts shortcuts(*client, kName);
    // The ids are out of numeric order, so the expected {1, 3, 2} shows that the result follows
    // the offers. The last offer has no trigger.
    const std::vector<ShortcutOffer> offers{
        {1, "Take a screenshot", "CTRL+SHIFT+a"}, {3, "Print", "Print"}, {2, "Record", ""}};
    const auto bound = test::waitFor(shortcuts.bind(offers, std::chrono::seconds(10)));
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(*bound, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(portal.boundSession, portal.session);
    ASSERT_EQ(portal.offered.size(), 3);
    EXPECT_EQ(portal.offered[0].id, "velto-hotkey-1");
    EXPECT_EQ(portal.offered[0].properties.value("preferred_trigger").toString(), "CTRL+SHIFT+a");
    EXPECT_EQ(portal.offered[0].properties.value("description").toString(), "Take a screenshot");
    // An empty trigger leaves the key out instead of sending an empty string.
    EXPECT_FALSE(portal.offered[2].properties.contains("preferred_trigger"));

    QSignalSpy pressed(&shortcuts, &GlobalShortcuts::activated);
    // One wrong session and one unknown id go first. Messages from one connection arrive in order,
    // so when the press of 3 is heard these two have been passed over, and a count of one proves
    // it.
    activate("/org/freedesktop/portal/desktop/session/test/other", "velto-hotkey-1");
    activate(portal.session, "someone-else");
    activate(portal.session, "velto-hotkey-3");
    ASSERT_TRUE(pressed.wait(5000));
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 3);

    // Binding again replaces the session: the old one is closed.
    const auto again = test::waitFor(shortcuts.bind(offers, std::chrono::seconds(10)));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(std::count(portal.members.begin(), portal.members.end(), "Close"), 1);
}

TEST_F(GlobalShortcutsTest, ADesktopWithoutThePortalBindsNothing) {
    // No connection of this bus takes this name, so the calls fail instead of reaching a portal.
    GlobalShortcuts shortcuts(*client, QStringLiteral("org.velto.NoPortal"));
    const std::vector<ShortcutOffer> offers{{1, "Take a screenshot", "CTRL+SHIFT+a"}};
    EXPECT_EQ(test::waitFor(shortcuts.bind(offers, std::chrono::seconds(5))), std::nullopt);
    EXPECT_FALSE(test::waitFor(shortcuts.available(std::chrono::seconds(5))));
    EXPECT_TRUE(test::waitFor(GlobalShortcuts(*client, kName).available(std::chrono::seconds(5))));
}

// The X11 side of the Wayland backend, reduced to its hotkeys: the grabs answer as told and a
// press is sent by hand.
class FakeX11 : public Platform {
public:
    // Returned as it stands, whatever the bindings, so a test sets one entry for each hotkey.
    std::vector<bool> grabbed;
    // Whatever callback the platform installs through onHotkey; calling it plays a press caught by
    // an X11 grab.
    std::function<void(int32_t)> pressed;

    ScreenGrab capture() override { return {}; }
    MonitorInfo cursorMonitor() override { return {}; }
    int32_t outputIndex(int32_t, int32_t) override { return -1; }
    // Callbacks are run at once throughout this class, so no caller is left waiting for one.
    void hide(std::function<void(bool)> done) override { done(true); }
    void cover(const DesktopRect&, bool) override {}
    void uncover(bool) override {}
    bool exclude(bool) override { return false; }
    void showFrame(const DesktopRect&, int32_t) override {}
    void hideFrame() override {}
    void foreground() override {}
    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>&) override { return grabbed; }
    void onHotkey(std::function<void(int32_t)> p) override { pressed = std::move(p); }
    bool copyImage(const PictureData&) override { return false; }
    void saveImage(const PictureData&, const std::string&, bool, Done<bool> done) override {
        done(false);
    }
    UserFolders folders() override { return {}; }
    void soundStart(const std::string&, Done<bool> done) override { done(false); }
    void soundPause(bool) override {}
    void soundStop(std::function<void()> done) override { done(); }
};

TEST_F(GlobalShortcutsTest, TheWaylandBackendBindsItsHotkeysAndCountsEachPressOnce) {
    auto x11 = std::make_unique<FakeX11>();
    // Taken before the move below, which leaves x11 empty; the test still needs the fake to press
    // keys by hand.
    FakeX11& fake = *x11;
    fake.grabbed = {true, false};
    const std::unique_ptr<Platform> platform = createWaylandPlatform(
        std::move(x11), nullptr, std::make_unique<GlobalShortcuts>(*client, kName));
    std::vector<int32_t> presses;
    platform->onHotkey([&presses](int32_t id) { presses.push_back(id); });

    // The answer is the grabs'; the desktop binds later.
    EXPECT_EQ(platform->setHotkeys({{1, 0x2 | 0x4, 'A'}, {3, 0, 0x2C}}),
              (std::vector<bool>{true, false}));
    // setHotkeys returns before the portal is asked, so the test waits until both shortcuts have
    // arrived there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return portal.offered.size() == 2; }, 10000));
    EXPECT_EQ(portal.offered[0].properties.value("preferred_trigger").toString(), "CTRL+SHIFT+a");
    EXPECT_EQ(portal.offered[1].properties.value("description").toString(),
              "Take a screenshot (Print Screen)");

    activate(portal.session, "velto-hotkey-3");
    // The portal's press must be counted before the grab repeats it, or the order under test would
    // be lost.
    ASSERT_TRUE(QTest::qWaitFor([&presses] { return !presses.empty(); }, 5000));
    // The same press through XWayland's grab, then another key.
    fake.pressed(3);
    // Id 1 is not a repeat, so it counts: the sequence 3, 3, 1 ends as {3, 1}.
    fake.pressed(1);
    EXPECT_EQ(presses, (std::vector<int32_t>{3, 1}));
}

// Told only where the desktop has no portal for them: there each binding tells it again, and the
// app decides whether to say so.
TEST_F(GlobalShortcutsTest, TheWaylandBackendTellsWhenItsHotkeysNeedTheFocus) {
    // The portal case runs first, while offered is still empty; its wait would otherwise be met by
    // an earlier round.
    for (const bool portalThere : {true, false}) {
        auto x11 = std::make_unique<FakeX11>();
        x11->grabbed = {true};
        const std::unique_ptr<Platform> platform = createWaylandPlatform(
            std::move(x11), nullptr,
            std::make_unique<GlobalShortcuts>(
                *client, portalThere ? kName : QStringLiteral("org.velto.NoPortal")));
        int told = 0;
        platform->onHotkeysFocusOnly([&told] { ++told; });
        platform->setHotkeys({{1, 0x2 | 0x4, 'A'}});
        if (portalThere) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return portal.offered.size() == 1; }, 10000));
            // Leaves time for a mistaken notice to arrive before the count is checked.
            QTest::qWait(100);
            EXPECT_EQ(told, 0);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&told] { return told == 1; }, 10000));
        }
    }
}

TEST(PortalTrigger, ModifiersAndKeysInThePortalsFormat) {
    struct Case {
        int32_t modifiers, key;
        const char* trigger;
    };
    // The pairs show the mapping: 0x2 gives CTRL, adding 0x4 gives SHIFT after it, and letters
    // become lower case. 0x7B is F12 and 0x87, twelve higher, is F24. A key without a portal name
    // (0xBA) gives an empty trigger even with modifiers held.
    const Case cases[] = {
        {0x2 | 0x4, 'A', "CTRL+SHIFT+a"}, {0, 0x2C, "Print"},    {0x1 | 0x8, '5', "ALT+LOGO+5"},
        {0x2, 0x7B, "CTRL+F12"},          {0x2 | 0x4, 0xBA, ""}, {0, 0x87, "F24"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalTrigger(c.modifiers, c.key), c.trigger) << c.trigger;
    EXPECT_EQ(shortcutDescription(2), "Start or stop a recording");
}

}  // namespace
}  // namespace velto::host
