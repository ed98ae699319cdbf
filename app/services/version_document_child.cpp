/*
 * Holds both ends of the command line by which the program starts a copy of itself to download one
 * document: versionDocumentChildArguments builds it and readRequest parses it, so their order must
 * stay the same. runVersionDocumentChild recognises such a start by its second argument, creates
 * the application object and lets download run the event loop until the body can go to standard
 * output. It also sets the flag without which ownVersionDocumentFetcher names no program.
 */
#include "version_document_child.h"

#include "capped_download.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

namespace velto {
namespace {

const QString childOption = QStringLiteral("--fetch-version-document");
const QString caFileOption = QStringLiteral("--ca-file");

// Set once main has asked whether its start is the child: this executable then answers the option.
bool answersChildMode = false;

// These are process exit codes: VersionDocumentFetch takes a body only with 0 and treats the
// others alike.
enum Exit { written = 0, failed = 1, badArguments = 2 };

struct ChildRequest {
    QUrl url;
    std::chrono::milliseconds timeout{};
    QString caFile;
};

// arguments: the program, the option, the address, the timeout in ms, then optionally the CA file.
std::optional<ChildRequest> readRequest(const QStringList& arguments) {
    // Four without a CA file, six with one; five would be the option without its value.
    if (arguments.size() != 4 && arguments.size() != 6) return std::nullopt;
    ChildRequest request;
    request.url = QUrl(arguments[2], QUrl::StrictMode);
    bool number = false;
    const qlonglong ms = arguments[3].toLongLong(&number);
    if (!request.url.isValid() || !number || ms <= 0) return std::nullopt;
    request.timeout = std::chrono::milliseconds(ms);
    if (arguments.size() == 6) {
        if (arguments[4] != caFileOption || arguments[5].isEmpty()) return std::nullopt;
        request.caFile = arguments[5];
    }
    return request;
}

bool writeAll(const QByteArray& bytes) {
    // The flush counts as part of the write: buffered bytes may fail to reach the pipe only then.
    return std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

int download(const ChildRequest& request) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!request.caFile.isEmpty()) {
        // FixedString takes the path literally, so wildcard characters in it are not expanded. An
        // empty list means that no certificate could be read from the file.
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(
            request.caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (extra.isEmpty()) return badArguments;
        tls.addCaCertificates(extra);
    }
    CappedDownload fetch(request.url, tls, request.timeout, versionDocumentMaxBytes);
    // exec below returns once finished calls quit; success is then judged by whether there is a
    // body.
    QObject::connect(&fetch, &CappedDownload::finished, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    if (!fetch.body()) return failed;
    return writeAll(fetch.body()->toBase64()) ? written : failed;
}

}  // namespace

QStringList versionDocumentChildArguments(const QUrl& url, std::chrono::milliseconds timeout,
                                          const QString& caFile) {
    // Percent-encoded, the address is plain ASCII and survives the child's reading of argv in the
    // local 8-bit encoding.
    QStringList arguments{childOption, QString::fromUtf8(url.toEncoded()),
                          QString::number(timeout.count())};
    if (!caFile.isEmpty()) arguments << caFileOption << caFile;
    return arguments;
}

std::optional<int> runVersionDocumentChild(int argc, char** argv,
                                           const std::optional<QStringList>& given) {
    // Set before the arguments are looked at, so that an ordinary start, which returns none below,
    // is marked as well.
    answersChildMode = true;
    QStringList arguments;
    if (given) {
        arguments = *given;
    } else {
        for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (arguments.value(1) != childOption) return std::nullopt;
    const std::optional<ChildRequest> request = readRequest(arguments);
    if (!request) return badArguments;
    // download needs this object for qApp and exec. It is created only on the child's path, which
    // leaves an ordinary start free to create its own application object.
    QCoreApplication core(argc, argv);
    return download(*request);
}

QString ownVersionDocumentFetcher() {
    return answersChildMode ? QCoreApplication::applicationFilePath() : QString();
}

}  // namespace velto
