#include "version_document_fetch.h"

#include "child_lifetime.h"
#include "version_document_child.h"

#include <QCoreApplication>

namespace velto {
namespace {

// Time for the child to start and set up before its own deadline runs, on a busy machine.
constexpr std::chrono::milliseconds startMargin{3000};

// Base64 of the largest document the child may send.
constexpr qint64 maxOutputBytes = (versionDocumentMaxBytes + 2) / 3 * 4;

}  // namespace

VersionDocumentFetch::VersionDocumentFetch(const QString& program, const QUrl& url,
                                           const QString& caFile,
                                           std::chrono::milliseconds timeout) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    deadline_.start(timeout + startMargin);
    child_.setStandardInputFile(QProcess::nullDevice());
    // What Qt prints in the child (TLS warnings) would only be noise: the check fails silently.
    child_.setStandardErrorFile(QProcess::nullDevice());
    connect(&child_, &QProcess::readyReadStandardOutput, this, &VersionDocumentFetch::read);
    connect(&child_, &QProcess::finished, this, &VersionDocumentFetch::onExited);
    connect(&child_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(std::nullopt);
    });
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { finish(std::nullopt); });
    endWithParent(child_);
    child_.start(program, versionDocumentChildArguments(url, timeout, caFile));
}

VersionDocumentFetch::~VersionDocumentFetch() {
    child_.disconnect(this);
    if (child_.state() == QProcess::NotRunning) return;
    child_.kill();
    child_.waitForFinished(1000);
}

void VersionDocumentFetch::read() {
    if (done_) return;
    received_ += child_.read(maxOutputBytes + 1 - received_.size());
    if (received_.size() > maxOutputBytes) finish(std::nullopt);
}

void VersionDocumentFetch::onExited(int code, QProcess::ExitStatus status) {
    read();
    if (done_) return;
    if (status != QProcess::NormalExit || code != 0) return finish(std::nullopt);
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(received_, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > versionDocumentMaxBytes) return finish(std::nullopt);
    finish(std::move(decoded.decoded));
}

// The child is killed on every ending but its own exit; finished() is queued, so that whoever
// awaits it may destroy this object at once.
void VersionDocumentFetch::finish(std::optional<QByteArray> body) {
    if (done_) return;
    done_ = true;
    deadline_.stop();
    body_ = std::move(body);
    if (child_.state() != QProcess::NotRunning) child_.kill();
    QMetaObject::invokeMethod(this, &VersionDocumentFetch::finished, Qt::QueuedConnection);
}

}  // namespace velto
