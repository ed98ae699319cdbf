#include "exit_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <vector>

namespace velto::host {
namespace {

volatile std::sig_atomic_t earlierHandlerCalls = 0;
extern "C" void earlierHandler(int) {
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

std::vector<int> raiseAndCollect(ExitSignals& watch, const std::vector<int>& numbers) {
    std::vector<int> received;
    QObject::connect(&watch, &ExitSignals::requested, [&](int n) { received.push_back(n); });
    for (const int n : numbers) std::raise(n);
    const QDeadlineTimer deadline(5000);
    while (received.size() < numbers.size() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return received;
}

// Each signal that asks the program to end reaches the event loop instead of ending the process
// (this test would die on the spot otherwise), in order, once each.
TEST(ExitSignals, EachEndingSignalReachesTheEventLoop) {
    ExitSignals watch;
    EXPECT_EQ(raiseAndCollect(watch, {SIGTERM, SIGINT, SIGHUP, SIGTERM}),
              (std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
}

TEST(ExitSignals, GivesTheEarlierHandlersBackWhenGone) {
    struct sigaction action = {};
    action.sa_handler = earlierHandler;
    sigemptyset(&action.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, &action, &before), 0);
    {
        ExitSignals watch;
        EXPECT_EQ(raiseAndCollect(watch, {SIGHUP}), std::vector<int>{SIGHUP});
        EXPECT_EQ(earlierHandlerCalls, 0);
    }
    std::raise(SIGHUP);
    EXPECT_EQ(earlierHandlerCalls, 1);
    ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace velto::host
