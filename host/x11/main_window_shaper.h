#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "monitor_covers.h"

#include <xcb/xproto.h>

#include <memory>
#include <optional>

namespace velto::host {

class XcbDisplay;

// The X window of a top-level widget now. The toolkit may replace the native window when its
// flags change, and only the window handle knows the new one; QWidget::winId() can be stale.
xcb_window_t nativeId(const QWidget& window);

// The three shapes of the main window the app asks for: normal, hidden while the screen is
// grabbed, and covering a desktop rectangle (borderless, above other windows). The normal state
// is saved by the first "hide" or "cover" and restored by "uncover". A whole monitor is covered
// by a window kept for that (MonitorCovers) showing the main window's content, the main window
// staying hidden meanwhile.
class MainWindowShaper {
public:
    MainWindowShaper(QWidget& window, const XcbDisplay& display);
    ~MainWindowShaper();

    // Completes once the window and its window-manager frame are off the screen, or at once
    // when the shaper is destroyed meanwhile. True when the window was not on the screen in the
    // first place, so that no trace of it can be left there.
    QCoro::Task<bool> hide();
    // rect is in desktop (physical) pixels.
    void cover(const QRect& rect, bool activate);
    // A cover of this monitor (desktop pixels) is about to come: its window and backing store
    // are made now and the store's pages brought in on a worker, so that the cover's first frame
    // paints into memory already there. Nothing for a rectangle that is not a whole monitor.
    void prepareCover(const QRect& monitor);
    void uncover(bool show);

    bool covering() const { return cover_.has_value(); }
    // The window on the covered rectangle: the main window or a monitor's cover.
    QWidget& coveringWindow() const;

private:
    struct SavedState {
        QRect normalGeometry;  // logical pixels
        Qt::WindowStates states;
        Qt::WindowFlags flags;
        QSize minimumSize;
    };

    void saveNormalState();
    void applyFlags(Qt::WindowFlags flags);
    void coverMonitor(const QRect& rect, bool activate);
    void watchScreen(QWidget& window);
    void applyCoverGeometry();
    bool atCoverPlace() const;
    void bringToFront(QWidget& window);
    bool onScreen() const;
    bool compositorRuns() const;

    QWidget& window_;
    const XcbDisplay& display_;
    std::optional<SavedState> saved_;
    std::optional<QRect> cover_;
    std::optional<QRect> hiddenPlace_;  // logical pixels
    MonitorCovers covers_{window_};
    QMetaObject::Connection screenWatch_;
    const QWindow* watched_ = nullptr;
    // Tells a "hide" still polling that the shaper is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::host
