#pragma once

#include <QLocalServer>
#include <QObject>

namespace velto::host {

// Keeps one copy of the program per user and display: the first start listens on a local socket
// in the user's runtime folder; a later start asks it to come to the front and gives up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // False when another copy runs and was asked to come to the front: this one should end. A
    // copy that cannot listen still runs (later starts then run too) and says why on stderr.
    bool claim();

    // Empty when no private folder is available.
    static QString socketPath();

signals:
    void activationRequested();

private:
    bool askRunningCopy(const QString& path);

    QLocalServer server_;
};

}  // namespace velto::host
