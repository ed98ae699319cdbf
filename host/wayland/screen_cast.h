#pragma once

#include "frame_pipe.h"
#include "host/desktop_rect.h"
#include "pipewire_frames.h"
#include "screencast_portal.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velto::host {

// Where a cast's raw pictures can be read, and their size.
struct CastOutput {
    std::string path;
    int32_t w = 0;
    int32_t h = 0;
};

// The part of the cast stream that shows `area`: desktop pixels (XWayland's) to the stream's
// logical pixels. The stream sits where the desktop says, else on `monitor`.
CastCrop castCropOf(const DesktopRect& area, const DesktopRect& monitor, const CastStream& stream);

// A recording's pictures on Wayland: the desktop's ScreenCast portal casts the monitor, PipeWire
// brings its pictures, cropped to the recorded area, and a named pipe hands them to the encoder.
class ScreenCast {
public:
    explicit ScreenCast(QDBusConnection bus, QString service = portalService(),
                        QString tokenFile = restoreTokenFile());
    ~ScreenCast();

    // Starts the cast of the monitor holding `area` (both in desktop pixels) and answers once its
    // first picture has come; none when the desktop refused, has no portal, did not answer within
    // `timeout`, or sent no picture soon after. A cast started before is stopped first.
    QCoro::Task<std::optional<CastOutput>> start(DesktopRect area, DesktopRect monitor,
                                                 std::chrono::milliseconds timeout);
    void stop();
    // Called on the event loop, once per started cast, when the desktop ends it by itself: the
    // user stopped sharing the screen, or its stream failed. Not called after stop().
    void onEnded(std::function<void()> ended);

private:
    QCoro::Task<bool> firstFrame(std::chrono::milliseconds timeout);
    void end(uint64_t generation);

    // Takes the desktop's news back to the event loop; declared first, so gone last.
    QObject context_;
    std::function<void()> ended_;
    ScreenCastPortal portal_;
    QString tokenFile_;
    std::unique_ptr<PipeWireFrames> frames_;
    std::unique_ptr<FramePipe> pipe_;
    uint64_t generation_ = 0;
    bool told_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace velto::host
