/*
 * Runs a local HTTPS endpoint inside the test process. The constructor has openssl write a key and
 * a certificate, loads both, then listens; every early return there leaves ready() false. Each
 * accepted connection becomes an encrypted socket that gathers bytes until a request head is
 * whole, then hands its path to the responder. The work is driven by socket signals, so the event
 * loop must turn while a client waits.
 */
#include "tls_test_server.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>

namespace velto::test {

TlsTestServer::TlsTestServer() {
    const QString key = dir_.filePath("key.pem"), cert = certificateFile();
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // An openssl that never started ends here too, since waitForFinished() then returns false.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return;
    QFile keyFile(key), certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) return;
    key_ = QSslKey(keyFile.readAll(), QSsl::Ec);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(certFile.readAll());
    if (!certs.isEmpty()) certificate_ = certs.first();
    // No port is given, so the system picks a free one and url() reads it back.
    listen(QHostAddress::LocalHost);
}

QUrl TlsTestServer::url() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(serverPort()));
}

QByteArray TlsTestServer::answer(int status, const QByteArray& body, bool withLength,
                                 const QByteArray& extraHeaders) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    if (withLength) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The blank line follows at once, so extraHeaders must end with its own CRLF.
    out += "Content-Type: application/json\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    return out + body;
}

void TlsTestServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    auto* request = new QByteArray;
    connect(socket, &QObject::destroyed, [request] { delete request; });
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
        *request += socket->readAll();
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0 || request->isEmpty()) return;
        ++requests_;
        // "GET /a HTTP/1.1" gives "/a"; value() gives an empty path when there is no second word.
        const QByteArray path = request->split(' ').value(1);
        request->clear();
        if (responder_) responder_(*socket, path);
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

}  // namespace velto::test
