/*
 * Fetches one small document and ends in finish(), whichever of the deadline, the scheme check,
 * the size checks or the reply gets there first. done_ lets only that first ending count. Bytes
 * gather in received_ and move to body_ only on success, before finished() is emitted.
 */
#include "capped_download.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace velto {

CappedDownload::CappedDownload(const QUrl& url, const QSslConfiguration& tls,
                               std::chrono::milliseconds timeout, qint64 maxBytes)
    : maxBytes_(maxBytes) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(false); });
    deadline_.start(timeout);
    if (url.scheme() != QLatin1String("https")) {
        // Reported from the event loop like every other ending.
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    reply_ = manager_.get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes_) finish(false);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &CappedDownload::read);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        // Takes the remaining bytes first; if they exceed the cap, the finish() below does
        // nothing.
        read();
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        finish(reply_->error() == QNetworkReply::NoError && status == 200);
    });
}

CappedDownload::~CappedDownload() {
    if (reply_) {
        // abort() can emit the reply's finished() at once, so disconnecting first keeps the
        // lambdas off an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void CappedDownload::read() {
    if (done_ || !reply_) return;
    // Asks for one byte past the cap: with 100 allowed and 60 held, up to 41, so reaching 101
    // reveals an oversized body.
    received_ += reply_->read(maxBytes_ + 1 - received_.size());
    if (received_.size() > maxBytes_) finish(false);
}

void CappedDownload::finish(bool ok) {
    if (done_) return;
    done_ = true;
    deadline_.stop();
    if (ok) body_ = std::move(received_);
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        // Deferred, because this can run inside one of the reply's own signals.
        reply_->deleteLater();
    }
    emit finished();
}

}  // namespace velto
