#pragma once

#include "launch_request.h"

#include <deque>
#include <functional>

namespace velto::host {

// Holds the requests of starts of the program until the app has started and can act on them,
// then hands each on in arrival order; afterwards it hands them on at once.
class LaunchQueue {
public:
    // Requests beyond this while the app starts are dropped: they come from other programs
    // faster than any user starts the program.
    static constexpr size_t kMaxWaiting = 16;

    using Deliver = std::function<void(const LaunchRequest& request)>;
    explicit LaunchQueue(Deliver deliver) : deliver_(std::move(deliver)) {}

    void push(const LaunchRequest& request);
    void ready();

private:
    Deliver deliver_;
    std::deque<LaunchRequest> waiting_;
    bool ready_ = false;
};

}  // namespace velto::host
