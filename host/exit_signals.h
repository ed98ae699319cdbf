#pragma once

#include <QObject>

#include <memory>

namespace velto::host {

// Turns the signals that ask a program to end (on Linux SIGTERM, SIGINT and SIGHUP: a service
// manager, Ctrl+C in a terminal, the end of the session) into a Qt signal on the event loop, so
// that the program ends as when its window is closed instead of dying on the spot. The handler
// itself only writes one byte to a pipe. One object per process; the build chooses the
// platform's implementation.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

signals:
    // On the event loop, once per signal received; `number` is the signal's number.
    void requested(int number);

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace velto::host
