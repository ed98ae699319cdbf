#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>

#include "host/desktop_rect.h"
#include "host/x11/pixel_layout.h"

namespace velto::host {

class ShmSegment;
class XcbDisplay;

// Grabs rectangles of the root window as BGRA pixels with alpha 255: through one reused
// MIT-SHM segment when the server offers it, with plain GetImage requests otherwise. The
// server writes bands of rows into the segment's two halves in turn and one pass copies each
// into the caller's buffer while forcing alpha, so every pixel is copied once on this side and
// the segment stays small whatever the screen's size.
class ScreenGrabber {
public:
    // Socket forces plain GetImage requests even where MIT-SHM is available.
    enum class Transport { SharedMemory, Socket };

    explicit ScreenGrabber(const XcbDisplay& display,
                           Transport transport = Transport::SharedMemory);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // Fills `out`, which holds rect.w × rect.h × 4 bytes, top row first. Parts of `rect`
    // outside the screen are black. On failure every pixel not grabbed is black too; alpha is
    // 255 throughout. False when nothing could be grabbed (unsupported pixel format, rectangle
    // off the screen, broken connection) or a request failed.
    bool grabInto(const DesktopRect& rect, uint8_t* out);
    // A buffer of rect.w × rect.h × 4 bytes filled as grabInto does; empty for an empty
    // rectangle. The buffer of the previous grab is filled again when nobody holds it any more
    // and it has the size: a fresh one costs more in page faults than the grab itself.
    QByteArray grab(const DesktopRect& rect);
    // A grab from grab() (and no other copy of it) for users who share it, on any thread. Once
    // the last of them lets it go, the buffer stays here for the next grab, but the system may
    // take its pages back meanwhile when memory runs short, rather than an idle program keeping
    // 33 MB (at 4K) for a grab that may never come.
    static std::shared_ptr<const QByteArray> handOut(QByteArray grab);
    bool usesSharedMemory() const { return shm_ != nullptr; }

private:
    // Grabs `part` (on the screen) into `out`, whose rows are `stride` bytes apart.
    bool grabPart(const DesktopRect& part, uint8_t* out, size_t stride);
    bool grabShared(const DesktopRect& part, uint8_t* out, size_t stride);
    bool grabPlain(const DesktopRect& part, uint8_t* out, size_t stride);
    void copyRows(const uint8_t* src, int32_t w, int32_t rows, uint8_t* out, size_t stride) const;

    const XcbDisplay& display_;
    std::optional<PixelLayout> layout_;
    std::unique_ptr<ShmSegment> shm_;
    QByteArray last_;  // shared with whoever holds the previous grab
};

}  // namespace velto::host
