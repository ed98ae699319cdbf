#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <QWidget>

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
// is saved by the first "hide" or "cover" and restored by "uncover".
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
    void uncover(bool show);

    bool covering() const { return cover_.has_value(); }

private:
    struct SavedState {
        QRect normalGeometry;  // logical pixels
        Qt::WindowStates states;
        Qt::WindowFlags flags;
        QSize minimumSize;
    };

    void saveNormalState();
    void applyFlags(Qt::WindowFlags flags);
    void applyCoverGeometry();
    bool atCoverPlace() const;
    void bringToFront();
    bool onScreen() const;
    bool compositorRuns() const;

    QWidget& window_;
    const XcbDisplay& display_;
    std::optional<SavedState> saved_;
    std::optional<QRect> cover_;
    std::optional<QRect> hiddenPlace_;  // logical pixels
    QMetaObject::Connection screenWatch_;
    // Tells a "hide" still polling that the shaper is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::host
