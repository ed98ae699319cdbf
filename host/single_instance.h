#pragma once

#include "launch_request.h"

#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <vector>

class QLocalSocket;

namespace velto::host {

// Keeps one copy of the program per user and display: the first start listens on a local socket
// in the user's runtime folder; a later start hands it its request and gives up.
//
// Any program of the user can connect, so a connection is input to distrust: each is dropped
// after a fixed time or when its message is malformed or too long, only a few are served at once,
// and nothing a client does blocks the event loop.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // From connection to a complete message.
        std::chrono::milliseconds deadline{2000};
        // Connections served at once; a further one closes the oldest.
        int clients = 8;
        // How long a later start waits for the running copy to take its request.
        std::chrono::milliseconds answer{5000};
    };

    enum class Claim {
        first,       // no copy ran: this one is the copy
        forwarded,   // the running copy took the request: this one should end with 0
        unanswered,  // a copy listens but did not take the request (said on stderr)
    };

    explicit SingleInstance(QObject* parent = nullptr);
    SingleInstance(Limits limits, QObject* parent = nullptr);
    ~SingleInstance() override;

    // A copy that cannot listen is still the first (later starts then run too) and says why on
    // stderr.
    Claim claim(const LaunchRequest& request = {});

    // Empty when no private folder is available.
    static QString socketPath();

signals:
    // A later start's request, once it has been read whole and found valid.
    void requested(const velto::host::LaunchRequest& request);

private:
    class Client;

    Claim askRunningCopy(const QString& path, const LaunchRequest& request);
    void acceptClients();

    Limits limits_;
    QLocalServer server_;
    std::vector<Client*> clients_;  // oldest first
};

}  // namespace velto::host
