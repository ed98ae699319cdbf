#pragma once

#include <QElapsedTimer>

#include <chrono>

namespace velto {

// Adds up the time between each start and the following stop.
class Stopwatch {
public:
    void start();
    void stop();
    void reset();
    bool running() const { return timer_.isValid(); }
    std::chrono::microseconds elapsed() const;

private:
    QElapsedTimer timer_;
    std::chrono::nanoseconds total_{0};
};

}  // namespace velto
