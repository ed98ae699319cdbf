#include "kwin_screenshot.h"

#include <QCoroDBus>
#include <QCoroTimer>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QPixelFormat>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velto::host {
namespace {

// The largest picture a screen gives: 16384 × 16384 pixels of 8 bytes.
constexpr qsizetype kMaxBytes = qsizetype(16384) * 16384 * 8;

// The bytes the answer announces: stride × height; none when it announces nothing usable.
std::optional<qint64> announced(const QVariantMap& results) {
    const qint64 h = results.value(QStringLiteral("height")).toLongLong();
    const qint64 stride = results.value(QStringLiteral("stride")).toLongLong();
    if (h <= 0 || stride <= 0 || stride * h > kMaxBytes) return std::nullopt;
    return stride * h;
}

// Reads the picture from `fd` (non-blocking) while KWin answers. The pipe never reaches its end
// while the call is under way, since the call keeps a copy of the write end: the answer says how
// much to read. None on a refusal, past `timeout`, or beyond what was announced.
QCoro::Task<std::optional<std::pair<QByteArray, QVariantMap>>> readPicture(
    int fd, QDBusPendingCall pending, std::chrono::milliseconds timeout) {
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (data.size() + n > kMaxBytes) co_return std::nullopt;
            data.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) co_return std::nullopt;
        if (pending.isFinished()) {
            const QDBusPendingReply<QVariantMap> reply = pending;
            if (reply.isError()) co_return std::nullopt;
            const std::optional<qint64> size = announced(reply.value());
            if (!size || data.size() > *size) co_return std::nullopt;
            if (data.size() == *size) co_return std::pair{data, reply.value()};
            if (n == 0) co_return std::nullopt;  // KWin closed the pipe short
        }
        const auto left = timeout - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0)) co_return std::nullopt;
        // A short nap between reads: the pipe holds a megabyte, so that KWin seldom waits.
        QTimer nap;
        nap.setSingleShot(true);
        nap.start(std::min(left, std::chrono::milliseconds(5)));
        co_await nap;
    }
}

}  // namespace

std::optional<QImage> kwinPicture(const QByteArray& data, const QVariantMap& results) {
    const QString type = results.value(QStringLiteral("type"), QStringLiteral("raw")).toString();
    if (type != QLatin1String("raw")) return std::nullopt;
    const qint64 w = results.value(QStringLiteral("width")).toLongLong();
    const qint64 h = results.value(QStringLiteral("height")).toLongLong();
    const qint64 stride = results.value(QStringLiteral("stride")).toLongLong();
    const uint format = results.value(QStringLiteral("format")).toUInt();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || format == QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        return std::nullopt;
    const auto qformat = QImage::Format(format);
    const int bits = QImage::toPixelFormat(qformat).bitsPerPixel();
    if (bits < 8 || bits % 8 != 0) return std::nullopt;
    if (stride < w * (bits / 8) || stride * h > data.size()) return std::nullopt;
    const QImage view(reinterpret_cast<const uchar*>(data.constData()), int(w), int(h),
                      qsizetype(stride), qformat);
    return view.convertToFormat(QImage::Format_RGB32);
}

QCoro::Task<std::optional<QImage>> takeKWinScreenshot(QDBusConnection bus, QString screen,
                                                      std::chrono::milliseconds timeout,
                                                      QString service) {
    if (!bus.isConnected()) co_return std::nullopt;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) co_return std::nullopt;
    const int readEnd = fds[0];
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    // Where the system allows it; a smaller pipe only costs time.
    fcntl(readEnd, F_SETPIPE_SZ, 1 << 20);

    const QVariantMap options{{QStringLiteral("native-resolution"), true},
                              {QStringLiteral("include-cursor"), false}};
    QDBusPendingCall pending = [&] {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                           QStringLiteral("org.kde.KWin.ScreenShot2"),
                                           screen.isEmpty() ? QStringLiteral("CaptureActiveScreen")
                                                            : QStringLiteral("CaptureScreen"));
        if (!screen.isEmpty()) call << screen;
        // The call keeps a copy of the write end; ours goes at once.
        call << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        ::close(fds[1]);
        return bus.asyncCall(call, int(timeout.count()));
    }();
    // KWin writes the picture after its answer, and may wait for the pipe to be read: both are
    // taken at once.
    const auto picture = co_await readPicture(readEnd, pending, timeout);
    ::close(readEnd);
    if (!picture) co_return std::nullopt;
    co_return kwinPicture(picture->first, picture->second);
}

}  // namespace velto::host
