#include "screen_cast.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <QCoroTimer>

#include <fcntl.h>

#include <algorithm>

namespace velto::host {
namespace {

constexpr std::chrono::milliseconds kFirstPicture{10000};

// The stream showing the monitor's top-left corner; the first when the desktop says no places.
const CastStream& streamFor(const std::vector<CastStream>& streams, const DesktopRect& monitor) {
    for (const CastStream& s : streams) {
        if (!s.position || !s.size) continue;
        const QRect r(*s.position, *s.size);
        if (r.contains(monitor.x, monitor.y)) return s;
    }
    return streams.front();
}

std::string runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).absolutePath().toStdString();
}

}  // namespace

CastCrop castCropOf(const DesktopRect& area, const DesktopRect& monitor, const CastStream& stream) {
    const QPoint origin = stream.position.value_or(QPoint(monitor.x, monitor.y));
    const QSize size = stream.size.value_or(QSize(monitor.w, monitor.h));
    return {area.x - origin.x(), area.y - origin.y(), area.w, area.h, size.width(), size.height()};
}

ScreenCast::ScreenCast(QDBusConnection bus, QString service, QString tokenFile)
    : portal_(std::move(bus), std::move(service)), tokenFile_(std::move(tokenFile)) {
    QObject::connect(&portal_, &ScreenCastPortal::closed, &context_, [this] { end(generation_); });
}

void ScreenCast::onEnded(std::function<void()> ended) {
    ended_ = std::move(ended);
}

// Only a cast handed out ends: one the desktop closes while it is set up simply fails to start.
// The pipe keeps giving the last picture until the recording stops, so that its encoder ends
// with the stop, as after any recording, and not with a broken pipe.
void ScreenCast::end(uint64_t generation) {
    if (generation != generation_ || !pipe_ || told_) return;
    told_ = true;
    if (ended_) ended_();
}

ScreenCast::~ScreenCast() {
    stop();
}

void ScreenCast::stop() {
    ++generation_;
    told_ = false;
    pipe_.reset();
    frames_.reset();
    portal_.close();
}

QCoro::Task<std::optional<CastOutput>> ScreenCast::start(DesktopRect area, DesktopRect monitor,
                                                         std::chrono::milliseconds timeout) {
    stop();
    // The cast may be stopped, or its owner gone, while the desktop answers.
    const std::weak_ptr<int> alive = life_;
    const uint64_t generation = generation_;
    const std::optional<CastGrant> grant =
        co_await portal_.open(loadRestoreToken(tokenFile_), timeout);
    if (alive.expired()) co_return std::nullopt;
    if (!grant || generation != generation_) co_return std::nullopt;
    // A desktop that gives no new token keeps the old one valid.
    if (!grant->restoreToken.isEmpty()) saveRestoreToken(tokenFile_, grant->restoreToken);

    const CastStream& stream = streamFor(grant->streams, monitor);
    const int fd = fcntl(grant->remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        stop();
        co_return std::nullopt;
    }
    // The stream fails on PipeWire's thread; the news is handled on the event loop.
    QObject* context = &context_;
    frames_ = PipeWireFrames::connect(
        fd, stream.node, castCropOf(area, monitor, stream), [this, context, generation] {
            QMetaObject::invokeMethod(
                context, [this, generation] { end(generation); }, Qt::QueuedConnection);
        });
    if (!frames_) {
        stop();
        co_return std::nullopt;
    }
    // A stream that gives no picture in shared memory soon gives none at all: the user is not
    // kept waiting for the desktop's whole timeout.
    const bool pictured = co_await firstFrame(std::min(timeout, kFirstPicture));
    if (alive.expired()) co_return std::nullopt;
    if (!pictured || generation != generation_) {
        if (generation == generation_) stop();
        co_return std::nullopt;
    }
    const std::shared_ptr<const CastFrame> first = frames_->latest();
    PipeWireFrames* frames = frames_.get();
    pipe_ = FramePipe::create(
        runtimeFolder(), [frames] { return frames->latest(); }, first->w, first->h);
    if (!pipe_) {
        stop();
        co_return std::nullopt;
    }
    co_return CastOutput{pipe_->path(), first->w, first->h};
}

QCoro::Task<bool> ScreenCast::firstFrame(std::chrono::milliseconds timeout) {
    const std::weak_ptr<int> alive = life_;
    const uint64_t generation = generation_;
    QElapsedTimer clock;
    clock.start();
    while (generation == generation_ && frames_ && !frames_->broken() && !frames_->latest()) {
        if (clock.elapsed() > timeout.count()) co_return false;
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(std::chrono::milliseconds(20));
        co_await tick;
        if (alive.expired()) co_return false;
    }
    co_return generation == generation_&& frames_ && frames_->latest();
}

}  // namespace velto::host
