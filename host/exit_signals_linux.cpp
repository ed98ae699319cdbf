#include "exit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace velto::host {
namespace {

constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end, for the handler; -1 while no watch exists.
volatile std::sig_atomic_t writeEnd = -1;

// Async-signal-safe: one write, errno kept for the code it interrupted. A full pipe already
// holds a request that the event loop has yet to read, so losing this byte loses nothing.
extern "C" void onSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0 && ::write(writeEnd, &byte, 1) < 0) {
    }
    errno = saved;
}

}  // namespace

struct ExitSignals::Watch {
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[std::size(watchedSignals)] = {};
};

ExitSignals::ExitSignals(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
    if (::pipe2(watch_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd = watch_->fds[1];
    watch_->notifier = new QSocketNotifier(watch_->fds[0], QSocketNotifier::Read, this);
    connect(watch_->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(watch_->fds[0], &byte, 1) == 1) emit requested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on; children start with the default actions (exec resets
    // caught signals).
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &action, &watch_->previous[i]);
}

ExitSignals::~ExitSignals() {
    if (watch_->fds[1] >= 0) {
        for (size_t i = 0; i < std::size(watchedSignals); ++i)
            ::sigaction(watchedSignals[i], &watch_->previous[i], nullptr);
        writeEnd = -1;
        ::close(watch_->fds[0]);
        ::close(watch_->fds[1]);
    }
}

}  // namespace velto::host
