#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velto {

// Tells when the content of some folders changes, whoever changed it. A folder that does not
// exist yet is watched through its nearest existing parent until it appears. Bursts of changes
// (a file being written, many files copied) are told once, after a quiet time.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    FolderWatch(std::function<void()> changed, std::chrono::milliseconds quiet,
                QObject* parent = nullptr);

    // Watches these folders instead of the previous ones; an empty list stops watching.
    void watch(QStringList folders);
    // The paths watched now: the folders, or the parents standing in for missing ones.
    QStringList watched() const;

private:
    void rewatch();

    std::function<void()> changed_;
    QStringList folders_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
};

}  // namespace velto
