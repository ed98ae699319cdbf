/*
 * Offers the installer of a newer version at most once per run. The constructor fills in the empty
 * options and starts check() detached; check() waits, downloads the version document, compares its
 * version with the executable's own and calls ask() once an offer is allowed. The widget can be
 * destroyed during any of those waits, so the coroutine works on its own copies and tests a
 * guarded pointer before touching the widget again.
 */
#include "velto_update_check.h"

#include "flows/detached_flow.h"
#include "services/platform_names.h"
#include "services/version_document_fetch.h"
#include "ui/apps/update_dialog.h"
#include "ui/apps/velto_apps.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>
#include <QCoroTimer>

namespace velto {
namespace {

constexpr std::chrono::milliseconds offerRetry{500};

// Set by the first wrapper of the run that schedules a check; never reset.
bool checkScheduled = false;

QUrl versionDocument(const QUrl& server) {
    QUrl url = server;
    url.setPath(QStringLiteral("/telechargements/velto-versions.json"));
    return url;
}

}  // namespace

std::optional<QString> remoteVersionIn(const QByteArray& body, const QString& appKey) {
    // Stateless makes a sequence cut off at the end of the body an error instead of a state kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    // A missing member comes back as undefined, so the string test covers it as well as a wrong
    // type.
    const QJsonValue member = doc.object().value(appKey);
    if (!member.isString()) return std::nullopt;
    return member.toString();
}

QCoro::Task<std::optional<QString>> fetchRemoteVersion(UpdateCheckOptions options, QString appKey) {
    VersionDocumentFetch fetch(options.fetcher, versionDocument(options.server),
                               options.extraCaFile, options.timeout);
    // A fetch that is already done will not emit finished again; waiting for it then would suspend
    // forever.
    if (!fetch.isDone()) {
        auto finished = qCoro(&fetch, &VersionDocumentFetch::finished);
        co_await finished;
    }
    const std::optional<QByteArray>& body = fetch.body();
    if (!body) co_return std::nullopt;
    co_return remoteVersionIn(*body, appKey);
}

VeltoUpdateCheck::VeltoUpdateCheck(const QString& appKey, std::function<bool()> english,
                                   QWidget* child, QWidget* parent, UpdateCheckOptions options)
    : QWidget(parent), appKey_(appKey), english_(std::move(english)), options_(std::move(options)) {
    if (options_.server.isEmpty()) options_.server = downloadServer();
    if (options_.executable.isEmpty())
        options_.executable = QCoreApplication::applicationFilePath();
    if (options_.fetcher.isEmpty()) options_.fetcher = ownVersionDocumentFetcher();
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (child) fill->addWidget(child);

    if (checkScheduled || isStoreInstallPath(options_.executable) || options_.fetcher.isEmpty())
        return;
    // Set only past the guards, so a wrapper that was turned away leaves the run's check to a
    // later one.
    checkScheduled = scheduled_ = true;
    runDetached(check(), "update check");
}

QCoro::Task<> VeltoUpdateCheck::check() {
    QPointer<VeltoUpdateCheck> self(this);
    const UpdateCheckOptions options = options_;
    const QString appKey = appKey_;
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(options.delay);
    co_await delay;
    if (!self) co_return;

    QCoro::Task<std::optional<QString>> fetching = fetchRemoteVersion(options, appKey);
    const std::optional<QString> remote = co_await fetching;
    if (!self || !remote) co_return;
    const std::optional<QString> own = ownVersion(options.executable);
    // Parts compare as numbers: "1.10.0" beats "1.9.3" because 10 > 9, while "1.4" equals "1.4.0"
    // and brings no offer.
    if (!own || !isNewer(*remote, *own)) co_return;

    // canOffer announces no change, so it is polled; self is tested first on each round, and an
    // empty canOffer lets the offer through at once.
    while (self && options.canOffer && !options.canOffer()) {
        QTimer retry;
        retry.setSingleShot(true);
        retry.start(offerRetry);
        co_await retry;
    }
    if (self) self->ask(*remote, *own);
}

void VeltoUpdateCheck::ask(const QString& remote, const QString& own) {
    const bool english = english_ && english_();
    const VeltoApp* app = findVeltoApp(appKey_);
    const QString name = app ? QString::fromUtf8(english ? app->nameEn : app->nameFr) : appKey_;
    // The dialog is a child of this widget and goes with it; show() does not block.
    auto* dialog =
        new UpdateDialog(name, remote, own, english,
                         installerUrl(options_.server, appKey_, installerSuffix()), this);
    dialog->show();
}

}  // namespace velto
