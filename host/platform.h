#pragma once

// The operating system's side of the native channel, one implementation per platform. Standard C++
// only, so a backend builds with any toolchain and without the GUI toolkit. The channel's keys,
// defaults, checks and reply shapes are not here: the dispatch over this interface owns them.
//
// Every operation is called on the main thread, one call at a time. Operations that take time
// report through a callback, which the backend calls once, on the main thread; a backend that is
// destroyed first never calls it.

#include "desktop_rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velto::host {

// Bytes owned elsewhere, kept alive by `keepAlive` for as long as the view is held. Lets a 4K frame
// cross between the channel and a backend without a copy.
struct PixelView {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<const void> keepAlive;
};

// A monitor in desktop pixels and its scale (1.0 at 96 DPI).
struct MonitorInfo {
    DesktopRect rect;
    double scale = 1.0;
};

// A grab of the monitor under the pointer.
struct ScreenGrab {
    MonitorInfo monitor;
    // The pointer after the grab, relative to the monitor's top-left.
    int32_t cx = 0;
    int32_t cy = 0;
    // w × h × 4 bytes, rows from the top, B G R A with A = 255.
    PixelView pixels;
    // Four values per visible window (left, top, right, bottom relative to the monitor, right and
    // bottom exclusive), front to back.
    std::vector<int32_t> windows;
    // False where the system tells no program where the windows are (Wayland): `windows` then
    // holds the whole monitor alone.
    bool windowsListed = true;
};

// w × h pixels of 4 bytes, rows from the top; B G R A unless rgba. The dispatch has checked that
// w and h are positive and that the bytes hold the whole picture.
struct PictureData {
    PixelView pixels;
    int32_t w = 0;
    int32_t h = 0;
    bool rgba = false;
};

// A global hotkey: the app's id, modifier flags (Alt 1, Ctrl 2, Shift 4, Super 8) and key code.
struct HotkeyBinding {
    int32_t id = 0;
    int32_t modifiers = 0;
    int32_t key = 0;
};

// Full UTF-8 paths; empty when the folder cannot be resolved.
struct UserFolders {
    std::string pictures;
    std::string videos;
};

// Where a recording's pictures come from. `needed` false: the encoder grabs the screen itself.
// Otherwise `path` names a pipe giving w × h raw pictures (B G R and a fourth byte), 30 a second;
// an empty path tells that the system refused or failed to hand out the screen.
struct CastAnswer {
    bool needed = false;
    std::string path;
    int32_t w = 0;
    int32_t h = 0;
};

class Platform {
public:
    template <class T>
    using Done = std::function<void(T)>;

    virtual ~Platform() = default;

    virtual ScreenGrab capture() = 0;
    // The same grab for a system that answers later (a desktop service asked over IPC); `done`
    // once, with the grab. Systems that grab at once keep this default.
    virtual void captureLater(Done<ScreenGrab> done) { done(capture()); }
    virtual MonitorInfo cursorMonitor() = 0;
    // The display output whose top-left corner is (x, y), or -1.
    virtual int32_t outputIndex(int32_t x, int32_t y) = 0;

    // Hides the main window; `done` once it is off the screen. `done(true)` tells that nothing of
    // it can show in a grab taken now, because it was not on the screen when asked (minimised,
    // unmapped): the caller need not give the screen time to settle.
    virtual void hide(std::function<void(bool settled)> done) = 0;
    // Turns the main window into a borderless area above the others over `rect`, which has a
    // positive size and lies inside the 32-bit range.
    virtual void cover(const DesktopRect& rect, bool activate) = 0;
    // The app will probably cover the monitor under the pointer once its next grab is taken: a
    // backend may prepare that cover meanwhile. Only a hint; systems with nothing to prepare
    // keep this default.
    virtual void expectCover() {}
    virtual void uncover(bool show) = 0;
    // Leaves the main window out of screen grabs (or takes it back); false when the system cannot.
    virtual bool exclude(bool on) = 0;
    // A red ring of thickness t just outside `rect`, replacing any earlier ring.
    virtual void showFrame(const DesktopRect& rect, int32_t t) = 0;
    virtual void hideFrame() = 0;
    virtual void foreground() = 0;

    // Drops the hotkeys with ids 1 to 8, then registers these in order; one result per hotkey.
    virtual std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) = 0;
    // Called with the id of each hotkey pressed.
    virtual void onHotkey(std::function<void(int32_t id)> pressed) = 0;
    // Called after setHotkeys when the hotkeys reach the program only while one of its windows
    // has the keyboard focus (a Wayland desktop without a global shortcuts service); systems
    // whose hotkeys work everywhere never call it.
    virtual void onHotkeysFocusOnly(std::function<void()> told) { (void)told; }

    virtual bool copyImage(const PictureData& picture) = 0;
    // A PNG, or a JPEG when `jpg`, whatever the path's extension; written whole or not at all.
    virtual void saveImage(const PictureData& picture, const std::string& path, bool jpg,
                           Done<bool> done) = 0;
    virtual UserFolders folders() = 0;
    // Before the program ends: what it put on the clipboard goes to whatever keeps clipboards
    // beyond their owner's life. `done` once that is over. Systems whose clipboard keeps its
    // content by itself have nothing to do.
    virtual void handOverClipboard(std::function<void()> done) { done(); }

    // Records what the computer plays into a WAV file; `done(true)` when sound is being recorded.
    virtual void soundStart(const std::string& path, Done<bool> done) = 0;
    virtual void soundPause(bool paused) = 0;
    // `done` once the recording has ended and its file is complete.
    virtual void soundStop(std::function<void()> done) = 0;

    // Before a recording of `area` on `monitor` (desktop pixels, positive sizes): whether the
    // system hands the screen's pictures over itself, and where. `done` once, with the answer.
    virtual void castStart(const DesktopRect& area, const DesktopRect& monitor,
                           Done<CastAnswer> done) {
        (void)area;
        (void)monitor;
        done({});
    }
    // After the recording: the pictures end.
    virtual void castStop() {}
    // Called once when the system ends a cast by itself (the user stopped the sharing in the
    // desktop, or its stream failed); systems whose cast only ends at castStop never call it.
    virtual void onCastEnded(std::function<void()> ended) { (void)ended; }
};

}  // namespace velto::host
