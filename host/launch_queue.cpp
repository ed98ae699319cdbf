/*
 * push delivers or stores according to ready_, which ready() sets for good before it empties the
 * queue from the front.
 */
#include "launch_queue.h"

namespace velto::host {

void LaunchQueue::push(const LaunchRequest& request) {
    if (ready_)
        deliver_(request);
    else if (waiting_.size() < kMaxWaiting)
        waiting_.push_back(request);
}

void LaunchQueue::ready() {
    ready_ = true;
    while (!waiting_.empty()) {
        const LaunchRequest next = std::move(waiting_.front());
        waiting_.pop_front();
        deliver_(next);
    }
}

}  // namespace velto::host
