#include "main_window_shaper.h"

#include "window_fit.h"
#include "window_focus.h"
#include "xcb_display.h"

#include <QApplication>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace velto::host {
namespace {

using namespace std::chrono_literals;

// How long "hide" waits at most for the window manager to take the frame away.
constexpr auto unmapTimeout = 500ms;
constexpr auto pollStep = 4ms;
// One frame of a compositor at 60 Hz, with a margin.
constexpr auto compositorFrame = 20ms;

// A screen's rectangle in desktop pixels. The toolkit keeps each screen's top-left in desktop
// pixels and scales only its size.
QRect desktopGeometry(const QScreen* s) {
    return {s->geometry().topLeft(), s->geometry().size() * s->devicePixelRatio()};
}

// The rectangle is exactly one monitor's.
bool coversMonitor(const QRect& desktop) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* s) { return desktopGeometry(s) == desktop; });
}

// The screen a desktop-pixel rectangle lies on, by its centre; the primary one otherwise.
QScreen* screenFor(const QRect& desktop) {
    for (QScreen* s : QGuiApplication::screens())
        if (desktopGeometry(s).contains(desktop.center())) return s;
    return QGuiApplication::primaryScreen();
}

// Converted with the scale of the screen the rectangle lies on, around that screen's origin.
QRect toLogical(const QRect& desktop) {
    const QScreen* s = screenFor(desktop);
    const qreal r = s->devicePixelRatio();
    const QPoint origin = s->geometry().topLeft();
    const QPoint offset = desktop.topLeft() - origin;
    return {origin.x() + qRound(offset.x() / r), origin.y() + qRound(offset.y() / r),
            qRound(desktop.width() / r), qRound(desktop.height() / r)};
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    XcbReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t w) {
    XcbReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    return t ? t->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// Sends what the toolkit has queued and waits until the server has handled it, so that checks
// made over another connection see the result.
void syncWithServer() {
    QCoreApplication::sendPostedEvents();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* qt = x11->connection();
        XcbReply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    }
}

// The work area of the monitor holding the rectangle's centre, or of the primary monitor when
// none does any more.
QRect workAreaAt(const QRect& rect) {
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

xcb_window_t nativeId(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? static_cast<xcb_window_t>(handle->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

MainWindowShaper::MainWindowShaper(QWidget& window, const XcbDisplay& display)
    : window_(window), display_(display) {}

MainWindowShaper::~MainWindowShaper() {
    *alive_ = false;
    QObject::disconnect(screenWatch_);
}

void MainWindowShaper::saveNormalState() {
    if (saved_) return;
    saved_ = SavedState{window_.normalGeometry(), window_.windowState(), window_.windowFlags(),
                        window_.minimumSize()};
    if (hiddenPlace_) saved_->normalGeometry = *std::exchange(hiddenPlace_, std::nullopt);
    if (!saved_->normalGeometry.isValid()) saved_->normalGeometry = window_.geometry();
}

// The client window or its frame is still mapped.
bool MainWindowShaper::onScreen() const {
    xcb_connection_t* c = display_.connection();
    if (!display_.ok()) return false;
    const xcb_window_t id = nativeId(window_);
    const xcb_window_t parent = parentOf(c, id);
    const bool mapped = viewable(c, id) || (parent != XCB_WINDOW_NONE &&
                                            parent != display_.root() && viewable(c, parent));
    // A window the toolkit replaced meanwhile answers errors, which would pile up unread.
    display_.discardQueuedEvents();
    return mapped;
}

bool MainWindowShaper::compositorRuns() const {
    if (!display_.ok()) return false;
    xcb_connection_t* c = display_.connection();
    const std::string name = "_NET_WM_CM_S0";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.c_str()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Without a compositor the windows under the main window keep its pixels until their programs
// repaint, which may take any time; so only a window that was not on the screen is reported as
// leaving nothing behind.
QCoro::Task<bool> MainWindowShaper::hide() {
    const std::shared_ptr<bool> alive = alive_;
    const bool wasShown = onScreen();
    saveNormalState();
    window_.hide();
    syncWithServer();
    const auto deadline = std::chrono::steady_clock::now() + unmapTimeout;
    while (onScreen() && std::chrono::steady_clock::now() < deadline) {
        QTimer step;
        step.start(pollStep);
        co_await step;
        if (!*alive) co_return !wasShown;
    }
    if (wasShown && compositorRuns()) {
        QTimer frame;
        frame.start(compositorFrame);
        co_await frame;
    }
    co_return !wasShown;
}

// A whole monitor is covered by a window of its own (see MonitorCovers); other rectangles, the
// record bar's, by the main window itself.
void MainWindowShaper::cover(const QRect& rect, bool activate) {
    saveNormalState();
    cover_ = rect;
    if (coversMonitor(rect)) {
        coverMonitor(rect, activate);
        return;
    }
    covers_.giveBack();
    window_.setMinimumSize(1, 1);
    const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    applyFlags(flags);
    window_.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window_.setWindowState(Qt::WindowNoState);
    window_.show();
    applyCoverGeometry();
    if (activate) bringToFront(window_);
    watchScreen(window_);
}

void MainWindowShaper::prepareCover(const QRect& monitor) {
    if (!coversMonitor(monitor)) return;
    QWidget& cover = covers_.windowFor(monitor.size());
    if (cover.isVisible()) return;
    cover.setGeometry(toLogical(monitor));
    covers_.prepareStore(cover);
}

// The main window has left the screen for the grab and stays off it; its content is shown by
// the monitor's cover, which the user sees exactly as the main window covering the monitor.
void MainWindowShaper::coverMonitor(const QRect& rect, bool activate) {
    window_.hide();
    QWidget& cover = covers_.windowFor(rect.size());
    covers_.lend(cover);
    cover.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    cover.setGeometry(toLogical(rect));
    covers_.prepareStore(cover);
    covers_.waitForStore();
    cover.show();
    applyCoverGeometry();
    if (activate) bringToFront(cover);
    watchScreen(cover);
}

// A change of screens or scale must not move the covering window off the rectangle. A window the
// user has dragged away (the record bar, to another monitor) is theirs and stays there.
void MainWindowShaper::watchScreen(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (screenWatch_ && watched_ == handle) return;
    QObject::disconnect(screenWatch_);
    watched_ = handle;
    screenWatch_ = QObject::connect(handle, &QWindow::screenChanged, handle, [this] {
        if (atCoverPlace()) applyCoverGeometry();
    });
}

QWidget& MainWindowShaper::coveringWindow() const {
    QWidget* cover = covers_.lentTo();
    return cover ? *cover : window_;
}

// The server has the window's top-left where the cover put it. Asked of the server: the
// toolkit's own geometry is not updated yet while it announces a change of screen.
bool MainWindowShaper::atCoverPlace() const {
    if (!cover_ || !display_.ok()) return cover_.has_value();
    xcb_connection_t* c = display_.connection();
    XcbReply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, nativeId(coveringWindow()), display_.root(), 0, 0),
        nullptr));
    // A window the toolkit replaced meanwhile answers an error, which would pile up unread.
    display_.discardQueuedEvents();
    return place && QPoint(place->dst_x, place->dst_y) == cover_->topLeft();
}

// Changes the flags on the existing native window: setWindowFlags would recreate it, which the
// toolkit does not do reliably for a window that has been shown before.
void MainWindowShaper::applyFlags(Qt::WindowFlags flags) {
    if (window_.windowFlags() == flags) return;
    window_.overrideWindowFlags(flags);
    if (QWindow* handle = window_.windowHandle()) handle->setFlags(flags);
}

// The toolkit's logical geometry can miss the rectangle by a pixel at a fractional scale, so the
// window is then placed on its exact desktop pixels, on the toolkit's connection to keep the order.
void MainWindowShaper::applyCoverGeometry() {
    if (!cover_) return;
    QWidget& window = coveringWindow();
    window.setGeometry(toLogical(*cover_));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.isVisible()) return;
    const QRect r = *cover_;
    const auto coordinate = [](int v) { return uint32_t(std::clamp(v, -32768, 32767)); };
    const auto extent = [](int v) { return uint32_t(std::clamp(v, 1, 65535)); };
    const uint32_t values[] = {coordinate(r.x()), coordinate(r.y()), extent(r.width()),
                               extent(r.height())};
    xcb_configure_window(x11->connection(), nativeId(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(x11->connection());
}

void MainWindowShaper::uncover(bool show) {
    covers_.giveBack();
    if (!saved_) {
        if (show) {
            if (hiddenPlace_) window_.setGeometry(*std::exchange(hiddenPlace_, std::nullopt));
            window_.show();
            bringToFront(window_);
        }
        return;
    }
    const SavedState saved = *saved_;
    saved_.reset();
    cover_.reset();
    QObject::disconnect(screenWatch_);
    window_.hide();
    window_.setAttribute(Qt::WA_ShowWithoutActivating, false);
    applyFlags(saved.flags);
    const QRect place = fitToWorkArea(saved.normalGeometry, workAreaAt(saved.normalGeometry));
    window_.setMinimumSize(saved.minimumSize.boundedTo(place.size()));
    window_.setGeometry(place);
    if (!show) {
        // The window manager may still report the covering geometry for the hidden window, so
        // the place is applied again when the window is next shown.
        hiddenPlace_ = place;
        return;
    }
    // A window that was minimised comes back restored, maximised if it was before.
    const bool maximised = saved.states.testFlag(Qt::WindowMaximized);
    window_.setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    window_.show();
    bringToFront(window_);
}

void MainWindowShaper::bringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
    forceForeground(nativeId(window));
    QApplication::setActiveWindow(&window);
}

}  // namespace velto::host
