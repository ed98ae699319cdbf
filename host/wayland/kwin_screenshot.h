#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace velto::host {

inline QString kwinService() {
    return QStringLiteral("org.kde.KWin");
}

// The picture KWin wrote into the pipe, as its answer describes it (width, height, stride and
// QImage format of raw pixels); none when the numbers do not fit the data.
std::optional<QImage> kwinPicture(const QByteArray& data, const QVariantMap& results);

// KWin's own screenshot service (org.kde.KWin.ScreenShot2): one screen at its native resolution,
// without the portal and without asking. `screen` names the output ("DP-1"); empty takes the
// active one. KWin answers only programs whose desktop file lists the interface under
// X-KDE-DBUS-Restricted-Interfaces; none when it refuses, is not there, or the picture did not
// come whole within `timeout`.
QCoro::Task<std::optional<QImage>> takeKWinScreenshot(QDBusConnection bus, QString screen,
                                                      std::chrono::milliseconds timeout,
                                                      QString service = kwinService());

}  // namespace velto::host
