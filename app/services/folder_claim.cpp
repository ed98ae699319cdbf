/*
 * Gives each running copy of the program its own folder by holding a lock file beside it.
 * claimFolder() walks the numbered series until a lock is free, and folderSeries() finds the
 * members that exist on disk. The returned lock must be kept as long as the folder is used,
 * because destroying it releases the claim.
 */
#include "folder_claim.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <map>

namespace velto {
namespace {

// More copies than anyone has displays.
constexpr int maxCopies = 64;

// For the base "data" the series is "data", "data.2", "data.3".
QString seriesMember(const QString& base, int number) {
    return number == 1 ? base : base + u'.' + QString::number(number);
}

std::unique_ptr<QLockFile> hold(const QString& folder, QLockFile::LockError& error) {
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    // Held for as long as the copy runs: only the owner's end makes it stale, never its age.
    lock->setStaleLockTime(0);
    const bool held = lock->tryLock(0);
    error = lock->error();
    return held ? std::move(lock) : nullptr;
}

}  // namespace

std::unique_ptr<QLockFile> lockFolder(const QString& folder) {
    QLockFile::LockError error;
    return hold(folder, error);
}

ClaimedFolder claimFolder(const QString& base) {
    const QString clean = QDir::cleanPath(base);
    // The lock file lies in the parent folder, which must exist before the first attempt.
    QDir().mkpath(QFileInfo(clean).absolutePath());
    for (int number = 1; number <= maxCopies; ++number) {
        const QString folder = seriesMember(clean, number);
        QLockFile::LockError error;
        if (auto lock = hold(folder, error)) return {folder, std::move(lock)};
        // Only a lock held elsewhere is worth trying the next number; other errors, such as
        // missing permission, end in the base folder without a lock.
        if (error != QLockFile::LockFailedError) break;
    }
    return {clean, nullptr};
}

QStringList folderSeries(const QString& base) {
    const QFileInfo info(QDir::cleanPath(base));
    // Accepts suffixes 2 to 9999 without leading zeros, so "data.1" and "data.02" are not members.
    const QRegularExpression member(QStringLiteral("^%1(?:\\.([2-9]|[1-9]\\d{1,3}))?$")
                                        .arg(QRegularExpression::escape(info.fileName())));
    // Ordered by number, so "data.10" comes after "data.2".
    std::map<int, QString> byNumber;
    const QDir parent = info.absoluteDir();
    for (const QString& name : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = member.match(name);
        if (!m.hasMatch()) continue;
        const int number = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        byNumber.emplace(number, parent.filePath(name));
    }
    QStringList folders;
    for (const auto& [number, folder] : byNumber) folders += folder;
    return folders;
}

QCoro::Task<std::unique_ptr<QLockFile>> waitForLock(QString path, std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    const QDeadlineTimer deadline(limit);
    auto lock = std::make_unique<QLockFile>(path);
    // Never taken from a copy that still runs, however long its step takes.
    lock->setStaleLockTime(0);
    // Each attempt returns at once and the pause is awaited, so the event loop keeps running; even
    // a zero limit gets one attempt.
    while (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError || deadline.hasExpired())
            co_return std::unique_ptr<QLockFile>();
        QTimer step;
        step.start(20ms);
        co_await step;
    }
    co_return lock;
}

}  // namespace velto
