#pragma once

#include <QLocalServer>
#include <QObject>

namespace velto::host {

// Keeps one copy of the program per user session: the first start listens on a local socket in
// the user's runtime folder; a later start asks it to come to the front and gives up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // True when this process is the first copy and now answers later starts.
    bool claim();

    static QString socketPath();

signals:
    void activationRequested();

private:
    bool askRunningCopy();

    QLocalServer server_;
};

}  // namespace velto::host
