#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

class QSslSocket;

namespace velto::test {

// A local HTTPS server for tests, with a self-signed certificate for 127.0.0.1 made at start
// (openssl). The client trusts it through its certificate file, never by skipping verification.
// Each request's path goes to the responder, which writes the raw answer (or nothing, to stall).
class TlsTestServer : public QTcpServer {
    Q_OBJECT
public:
    using Responder = std::function<void(QSslSocket& socket, const QByteArray& path)>;

    TlsTestServer();

    bool ready() const { return !certificate_.isNull() && isListening(); }
    QUrl url() const;
    // The server's certificate as a PEM file.
    QString certificateFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    int requests() const { return requests_; }

    // A whole HTTP/1.1 answer with a Content-Length, or without one (the body ends with the
    // connection).
    static QByteArray answer(int status, const QByteArray& body, bool withLength = true,
                             const QByteArray& extraHeaders = {});

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QTemporaryDir dir_;
    QSslCertificate certificate_;
    QSslKey key_;
    Responder responder_;
    int requests_ = 0;
};

}  // namespace velto::test
