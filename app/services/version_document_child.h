#pragma once

#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velto {

// The version document is downloaded by a short-lived copy of the program started for that alone:
// a download over HTTPS loads the TLS libraries and the system's certificates, which a process
// keeps mapped until it ends, so the long-lived program never makes one itself.
//
// The child downloads with CappedDownload's bounds (https only, no redirect to a less safe scheme,
// at most versionDocumentMaxBytes, one deadline) and writes the body to its standard output in
// base64, which no text-mode translation of line ends can alter. It exits with 0 after a body
// written whole, 1 after a failed download, 2 on arguments it cannot use.

inline constexpr qint64 versionDocumentMaxBytes = 64 * 1024;

// The child's arguments (without the program). caFile names PEM certificates the child trusts
// besides the system's; with none it trusts the system's only.
QStringList versionDocumentChildArguments(const QUrl& url, std::chrono::milliseconds timeout,
                                          const QString& caFile);

// Runs the child when the arguments (the program first) ask for it and returns its exit code;
// none for any other start. First thing in main: it needs no display and no settings. The
// arguments are read from argv unless given.
std::optional<int> runVersionDocumentChild(int argc, char** argv,
                                           const std::optional<QStringList>& arguments);

// The running program when its main answers the child mode (it called runVersionDocumentChild);
// empty otherwise: a test program started with these arguments would run its own tests again.
QString ownVersionDocumentFetcher();

}  // namespace velto
