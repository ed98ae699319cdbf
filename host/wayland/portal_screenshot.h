#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace velto::host {

// A picture of the whole desktop from the desktop's Screenshot portal, asked for without its
// dialog. The file the portal writes is read, then removed when it lies in the user's Pictures
// folder (where some desktops put it): the user never asked for that copy.
struct PortalShot {
    QImage picture;          // null when none came
    bool cancelled = false;  // the desktop said no (the user refused the permission)
};

// Whether the portal's file is one it wrote into `picturesFolder` for us and should go.
bool isPortalCopyToRemove(const QString& filePath, const QString& picturesFolder);

QCoro::Task<PortalShot> takePortalScreenshot(QDBusConnection bus, QString picturesFolder,
                                             std::chrono::milliseconds timeout);

}  // namespace velto::host
