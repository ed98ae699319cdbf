#pragma once

#include "services/version_document_child.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace velto {

struct UpdateCheckOptions {
    QUrl server;  // the download server; the build's host when empty
    // The program that downloads the document in a child process of its own, so that this one
    // never loads the TLS libraries; the running program when empty and its main answers that
    // child mode, else there is no check.
    QString fetcher;
    // Certificates (a PEM file) the download trusts besides the system's; only the system's when
    // empty.
    QString extraCaFile;
    std::chrono::milliseconds delay{3000};
    std::chrono::milliseconds timeout{8000};  // connection and whole response together
    QString executable;  // where the own version is read; the running program when empty
    // Whether the offer may show now (the window shows the home page or the editor); it waits
    // until it may.
    std::function<bool()> canOffer;
};

// The version of appKey listed in the server's version document: the body must be valid UTF-8
// holding a JSON object whose member appKey, when present, is a string. None otherwise.
std::optional<QString> remoteVersionIn(const QByteArray& body, const QString& appKey);

// Downloads the version document with the child mode of options.fetcher and reads it; none on
// any failure.
QCoro::Task<std::optional<QString>> fetchRemoteVersion(UpdateCheckOptions options, QString appKey);

// Wraps the application's screen and, once per run of the program, never for a Store install
// nor without a program to download with, looks a few seconds after start for a newer version on
// the download server and offers its installer. Every failure ends the check silently.
class VeltoUpdateCheck : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 maxDocumentBytes = versionDocumentMaxBytes;

    VeltoUpdateCheck(const QString& appKey, std::function<bool()> english, QWidget* child,
                     QWidget* parent = nullptr, UpdateCheckOptions options = {});

    // Whether this instance scheduled the run's check.
    bool scheduled() const { return scheduled_; }

private:
    QCoro::Task<> check();
    void ask(const QString& remote, const QString& own);

    QString appKey_;
    std::function<bool()> english_;
    UpdateCheckOptions options_;
    bool scheduled_ = false;
};

}  // namespace velto
