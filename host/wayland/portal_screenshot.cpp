/*
 * Asks the desktop portal for a silent screenshot, loads the file it names into memory and then
 * deletes that file if it landed directly in the Pictures folder. A refusal, a timeout or a file
 * that is not local all give a null picture; only response code 1 also sets `cancelled`.
 */
#include "portal_screenshot.h"

#include "portal_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace velto::host {
namespace {

QVariantList screenshotArguments(const QString& token) {
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    // No parent window: the program's own is an XWayland window the portal cannot name.
    return QVariantList{QString(), options};
}

}  // namespace

// Matches the folder itself, not its subfolders: /home/u/Pictures/a.png goes,
// /home/u/Pictures/x/a.png stays. Empty paths are turned away first because QDir reads an empty
// one as the current directory.
bool isPortalCopyToRemove(const QString& filePath, const QString& picturesFolder) {
    if (filePath.isEmpty() || picturesFolder.isEmpty()) return false;
    const QString folder = QFileInfo(filePath).absolutePath();
    return QDir::cleanPath(folder) == QDir::cleanPath(QDir(picturesFolder).absolutePath());
}

QCoro::Task<PortalShot> takePortalScreenshot(QDBusConnection bus, QString picturesFolder,
                                             std::chrono::milliseconds timeout) {
    PortalRequest request(bus);
    const QString token = PortalRequest::newToken();
    const QVariantList arguments = screenshotArguments(token);
    std::optional<PortalResponse> response =
        co_await request.call(QStringLiteral("org.freedesktop.portal.Screenshot"),
                              QStringLiteral("Screenshot"), arguments, token, timeout);
    PortalShot shot;
    if (!response) co_return shot;
    if (response->code != 0) {
        shot.cancelled = response->code == 1;
        co_return shot;
    }
    const QUrl uri(response->results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) co_return shot;
    const QString path = uri.toLocalFile();
    // Loaded before the removal below, which may take the file away.
    shot.picture = QImage(path);
    if (isPortalCopyToRemove(path, picturesFolder)) QFile::remove(path);
    co_return shot;
}

}  // namespace velto::host
