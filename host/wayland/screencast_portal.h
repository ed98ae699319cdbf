#pragma once

#include "portal_request.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

namespace velto::host {

// A monitor the desktop casts: its PipeWire node and, when the desktop tells them, its place and
// size in the compositor's logical pixels.
struct CastStream {
    uint node = 0;
    std::optional<QPoint> position;
    std::optional<QSize> size;
};

// What an opened cast gives: the streams, the PipeWire connection that may reach them, and the
// token that lets the next cast start without asking the user again (empty when none was given).
struct CastGrant {
    QString session;
    std::vector<CastStream> streams;
    QDBusUnixFileDescriptor remote;
    QString restoreToken;
};

// The desktop's ScreenCast portal: one monitor, chosen by the user the first time and then
// remembered by the desktop (persist mode 2) through the restore token of the cast before.
class ScreenCastPortal : public QObject {
    Q_OBJECT
public:
    explicit ScreenCastPortal(QDBusConnection bus, QString service = portalService());
    ~ScreenCastPortal() override;
    ScreenCastPortal(const ScreenCastPortal&) = delete;
    ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

    // CreateSession, SelectSources, Start and OpenPipeWireRemote. None when the desktop has no
    // such portal, the user refused, or an answer did not come within `timeout` for each step; a
    // session opened on the way is closed again.
    QCoro::Task<std::optional<CastGrant>> open(QString restoreToken,
                                               std::chrono::milliseconds timeout);
    // Ends the cast opened last; the desktop stops its streams.
    void close();

Q_SIGNALS:
    // The desktop ended the cast opened last by itself (the user stopped sharing the screen).
    void closed();

private Q_SLOTS:
    void onClosed(const QVariantMap& details);

private:
    void watch(const QString& session);
    void unwatch();

    QCoro::Task<std::optional<PortalResponse>> request(QString method, QVariantList arguments,
                                                       QString token,
                                                       std::chrono::milliseconds timeout);
    QCoro::Task<uint> cursorModes(std::chrono::milliseconds timeout);

    QDBusConnection bus_;
    QString service_;
    QString session_;
};

// The restore token kept between runs of the program, in `file`; empty when there is none.
QString loadRestoreToken(const QString& file);
// Written whole or not at all, readable by the user alone; an empty token removes the file.
bool saveRestoreToken(const QString& file, const QString& token);
// Where the token is kept: the user's state folder.
QString restoreTokenFile();

}  // namespace velto::host
