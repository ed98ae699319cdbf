#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace velto {

// One GET of a small document over HTTPS, bounded on every side: only https addresses, no
// redirect to a less safe scheme, at most maxBytes of body (a larger one is dropped), and one
// timer over the connection and the whole response, so a server that trickles bytes is cut off
// too. finished() comes once, later, from the event loop.
class CappedDownload : public QObject {
    Q_OBJECT
public:
    CappedDownload(const QUrl& url, const QSslConfiguration& tls, std::chrono::milliseconds timeout,
                   qint64 maxBytes);
    ~CappedDownload() override;

    bool isDone() const { return done_; }
    // The body of a 200 answer received whole; none after any failure.
    const std::optional<QByteArray>& body() const { return body_; }

signals:
    void finished();

private:
    void read();
    void finish(bool ok);

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    qint64 maxBytes_;
    QByteArray received_;
    std::optional<QByteArray> body_;
    bool done_ = false;
};

}  // namespace velto
