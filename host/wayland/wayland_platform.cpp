// The Wayland backend. The window stays on XWayland, where X11 still places and shapes it, keeps
// the clipboard (XWayland hands it to Wayland programs) and records the sound; what XWayland cannot
// see (the pictures of Wayland windows) comes from the compositor: wlr-screencopy where it is
// offered, else KWin's own screenshot service where it answers, else the desktop's Screenshot
// portal.
#include "wayland_platform.h"
#include "create_platform.h"
#include "desktop_cut.h"
#include "global_shortcuts.h"
#include "host/x11/x11_platform.h"
#include "kwin_screenshot.h"
#include "monitor_picture.h"
#include "portal_screenshot.h"
#include "press_filter.h"
#include "screen_cast.h"
#include "session_kind.h"
#include "wayland_outputs.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>

#include <QCoroTask>

#include <chrono>
#include <cstdlib>

namespace velto::host {
namespace {

// Long enough for a desktop that asks the user once for permission, or to confirm shortcuts.
constexpr auto kPortalTimeout = std::chrono::seconds(60);
// KWin asks nobody: it answers at once or not at all.
constexpr auto kKWinTimeout = std::chrono::seconds(5);

// XWayland's monitors in its own pixels: Qt keeps each screen's native top-left and scales only
// sizes around it.
std::vector<DesktopRect> xMonitors() {
    std::vector<DesktopRect> rects;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const double r = s->devicePixelRatio();
        rects.push_back({g.x(), g.y(), int32_t(std::lround(g.width() * r)),
                         int32_t(std::lround(g.height() * r))});
    }
    return rects;
}

ScreenGrab grabOf(const MonitorInfo& monitor, const QImage& picture) {
    auto pixels = std::make_shared<const QImage>(toMonitorPixels(picture, monitor.rect));
    ScreenGrab grab;
    grab.monitor = monitor;
    if (pixels->isNull()) return grab;
    grab.pixels = {pixels->constBits(), size_t(pixels->sizeInBytes()), pixels};
    // Wayland tells no program where the other windows are: the one "window" offered is the whole
    // monitor, so a window pick takes the monitor and never an empty picture.
    grab.windows = {0, 0, monitor.rect.w, monitor.rect.h};
    grab.windowsListed = false;
    return grab;
}

class WaylandPlatform : public Platform {
public:
    WaylandPlatform(std::unique_ptr<Platform> x11, std::unique_ptr<WaylandOutputs> outputs,
                    std::unique_ptr<GlobalShortcuts> shortcuts, std::unique_ptr<ScreenCast> cast)
        : x11_(std::move(x11)),
          outputs_(std::move(outputs)),
          shortcuts_(std::move(shortcuts)),
          cast_(std::move(cast)) {
        x11_->onHotkey([this](int32_t id) { pressed(id); });
        if (shortcuts_)
            QObject::connect(shortcuts_.get(), &GlobalShortcuts::activated, &context_,
                             [this](int32_t id) { pressed(id); });
        if (cast_)
            cast_->onEnded([this] {
                if (castEnded_) castEnded_();
            });
    }

    // Without screencopy the only picture to be had at once is XWayland's own.
    ScreenGrab capture() override {
        if (auto grab = copyScreen()) return std::move(*grab);
        return x11_->capture();
    }
    void captureLater(Done<ScreenGrab> done) override {
        if (auto grab = copyScreen()) {
            done(std::move(*grab));
            return;
        }
        askPortal(std::move(done));
    }
    MonitorInfo cursorMonitor() override { return x11_->cursorMonitor(); }
    int32_t outputIndex(int32_t x, int32_t y) override { return x11_->outputIndex(x, y); }

    void hide(std::function<void(bool)> done) override { x11_->hide(std::move(done)); }
    void cover(const DesktopRect& r, bool activate) override { x11_->cover(r, activate); }
    void expectCover() override { x11_->expectCover(); }
    void uncover(bool show) override { x11_->uncover(show); }
    bool exclude(bool on) override { return x11_->exclude(on); }
    void showFrame(const DesktopRect& r, int32_t t) override { x11_->showFrame(r, t); }
    void hideFrame() override { x11_->hideFrame(); }
    void foreground() override { x11_->foreground(); }

    // XWayland's key grabs fire while one of its windows has the focus; the desktop's global
    // shortcuts, where it has the portal, everywhere. The answer is the grabs': the desktop binds
    // later, and may ask the user first.
    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) override {
        if (shortcuts_) bindShortcuts(hotkeys);
        return x11_->setHotkeys(hotkeys);
    }
    void onHotkey(std::function<void(int32_t)> pressed) override {
        hotkeyPressed_ = std::move(pressed);
    }
    void onHotkeysFocusOnly(std::function<void()> told) override { focusOnly_ = std::move(told); }

    bool copyImage(const PictureData& picture) override { return x11_->copyImage(picture); }
    void saveImage(const PictureData& picture, const std::string& path, bool jpg,
                   Done<bool> done) override {
        x11_->saveImage(picture, path, jpg, std::move(done));
    }
    UserFolders folders() override { return x11_->folders(); }
    void handOverClipboard(std::function<void()> done) override {
        x11_->handOverClipboard(std::move(done));
    }

    void soundStart(const std::string& path, Done<bool> done) override {
        x11_->soundStart(path, std::move(done));
    }
    void soundPause(bool paused) override { x11_->soundPause(paused); }
    void soundStop(std::function<void()> done) override { x11_->soundStop(std::move(done)); }

    // XWayland's picture lacks the Wayland windows: a recording takes the desktop's cast.
    void castStart(const DesktopRect& area, const DesktopRect& monitor,
                   Done<CastAnswer> done) override {
        if (!cast_) {
            done({true, {}, 0, 0});
            return;
        }
        startCast(area, monitor, std::move(done));
    }
    void castStop() override {
        if (cast_) cast_->stop();
    }
    void onCastEnded(std::function<void()> ended) override { castEnded_ = std::move(ended); }

private:
    QCoro::Task<> startCast(DesktopRect area, DesktopRect monitor, Done<CastAnswer> done) {
        const QPointer<QObject> alive = &context_;
        const std::optional<CastOutput> output =
            co_await cast_->start(area, monitor, kPortalTimeout);
        if (!alive) co_return;
        if (!output) {
            done({true, {}, 0, 0});
            co_return;
        }
        done({true, output->path, output->w, output->h});
    }

    void pressed(int32_t id) {
        if (hotkeyPressed_ && presses_.accept(id, PressFilter::Clock::now())) hotkeyPressed_(id);
    }
    QCoro::Task<> bindShortcuts(std::vector<HotkeyBinding> hotkeys) {
        const QPointer<QObject> alive = &context_;
        const bool available = co_await shortcuts_->available(kPortalTimeout);
        if (!alive) co_return;
        if (!available) {
            if (focusOnly_) focusOnly_();
            co_return;
        }
        const std::vector<ShortcutOffer> offers = offersFor(hotkeys);
        co_await shortcuts_->bind(offers, kPortalTimeout);
    }
    static std::vector<ShortcutOffer> offersFor(const std::vector<HotkeyBinding>& hotkeys) {
        std::vector<ShortcutOffer> offers;
        for (const HotkeyBinding& h : hotkeys)
            offers.push_back({h.id, shortcutDescription(h.id), portalTrigger(h.modifiers, h.key)});
        return offers;
    }

    MonitorInfo monitorAndPointer(int32_t& cx, int32_t& cy) {
        const MonitorInfo m = x11_->cursorMonitor();
        const QPoint p = QCursor::pos();
        cx = p.x() - m.rect.x;
        cy = p.y() - m.rect.y;
        return m;
    }

    std::optional<ScreenGrab> copyScreen() {
        if (!outputs_ || !outputs_->canCopyScreen()) return std::nullopt;
        int32_t cx = 0, cy = 0;
        const MonitorInfo monitor = monitorAndPointer(cx, cy);
        const auto output = outputForMonitor(outputs_->outputs(), monitor.rect);
        if (!output) return std::nullopt;
        const std::optional<QImage> picture = outputs_->copyOutput(*output);
        if (!picture) return std::nullopt;
        ScreenGrab grab = grabOf(monitor, *picture);
        grab.cx = cx;
        grab.cy = cy;
        return grab;
    }

    // The compositor's name of the output showing the monitor; empty when unknown.
    QString outputName(const MonitorInfo& monitor) const {
        if (!outputs_) return {};
        const auto i = outputForMonitor(outputs_->outputs(), monitor.rect);
        return i ? QString::fromStdString(outputs_->outputs()[*i].name) : QString();
    }

    QCoro::Task<> askPortal(Done<ScreenGrab> done) {
        int32_t cx = 0, cy = 0;
        const MonitorInfo monitor = monitorAndPointer(cx, cy);
        const QString pictures = QString::fromStdString(x11_->folders().pictures);
        const QPointer<QObject> alive = &context_;
        // KWin gives the monitor itself at its native size, without the portal's whole desktop.
        const std::optional<QImage> native = co_await takeKWinScreenshot(
            QDBusConnection::sessionBus(), outputName(monitor), kKWinTimeout);
        if (!alive) co_return;
        if (native) {
            ScreenGrab grab = grabOf(monitor, *native);
            grab.cx = cx;
            grab.cy = cy;
            done(std::move(grab));
            co_return;
        }
        const PortalShot shot =
            co_await takePortalScreenshot(QDBusConnection::sessionBus(), pictures, kPortalTimeout);
        if (!alive) co_return;
        std::optional<DesktopRect> cut;
        if (!shot.picture.isNull()) {
            const std::vector<DesktopRect> layout = xMonitors();
            cut =
                monitorInPicture(layout, monitor.rect, shot.picture.width(), shot.picture.height());
        }
        ScreenGrab grab;
        if (cut) {
            const QImage part = shot.picture.copy(cut->x, cut->y, cut->w, cut->h);
            grab = grabOf(monitor, part);
        } else {
            grab.monitor = monitor;
        }
        grab.cx = cx;
        grab.cy = cy;
        done(std::move(grab));
    }

    std::unique_ptr<Platform> x11_;
    std::unique_ptr<WaylandOutputs> outputs_;
    std::unique_ptr<GlobalShortcuts> shortcuts_;
    std::unique_ptr<ScreenCast> cast_;
    std::function<void(int32_t)> hotkeyPressed_;
    std::function<void()> castEnded_;
    std::function<void()> focusOnly_;
    PressFilter presses_;
    // Tells a portal answer arriving late whether the platform is still there.
    QObject context_;
};

}  // namespace

std::unique_ptr<Platform> createWaylandPlatform(std::unique_ptr<Platform> x11,
                                                std::unique_ptr<WaylandOutputs> outputs,
                                                std::unique_ptr<GlobalShortcuts> shortcuts,
                                                std::unique_ptr<ScreenCast> cast) {
    return std::make_unique<WaylandPlatform>(std::move(x11), std::move(outputs),
                                             std::move(shortcuts), std::move(cast));
}

// With the toolkit's Wayland plugin installed, a Wayland session would otherwise give the window
// to the compositor directly, out of the X11 backend's reach.
void preparePlatform() {
    const std::string platform = windowPlatform([](const char* name) { return std::getenv(name); });
    if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
}

std::unique_ptr<Platform> createPlatform(HostWindow& window) {
    std::unique_ptr<Platform> x11 = createX11Platform(window);
    if (!isWaylandSession()) return x11;
    return createWaylandPlatform(std::move(x11), WaylandOutputs::connect(),
                                 std::make_unique<GlobalShortcuts>(QDBusConnection::sessionBus()),
                                 std::make_unique<ScreenCast>(QDBusConnection::sessionBus()));
}

}  // namespace velto::host
