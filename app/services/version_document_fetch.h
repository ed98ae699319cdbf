#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velto {

// Downloads the version document through a child process (see version_document_child.h), so that
// this process never loads the TLS libraries. The child is given the timeout and this side adds a
// margin for its start; its output is read up to what a whole document can take in base64 and it
// is killed past that, past the deadline, when this object goes and when the program quits. Any
// failure (no start, a crash, a non-zero exit, too much output, the deadline) gives no body.
// finished() comes once, later, from the event loop.
class VersionDocumentFetch : public QObject {
    Q_OBJECT
public:
    // program: the program that runs the child mode (normally the running program itself).
    VersionDocumentFetch(const QString& program, const QUrl& url, const QString& caFile,
                         std::chrono::milliseconds timeout);
    ~VersionDocumentFetch() override;

    bool isDone() const { return done_; }
    // The document received whole; none after any failure.
    const std::optional<QByteArray>& body() const { return body_; }

signals:
    void finished();

private:
    void read();
    void onExited(int code, QProcess::ExitStatus status);
    void finish(std::optional<QByteArray> body);

    QProcess child_;
    QTimer deadline_;
    QByteArray received_;
    std::optional<QByteArray> body_;
    bool done_ = false;
};

}  // namespace velto
