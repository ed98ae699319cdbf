#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>

namespace velto::host {

// The default playback device (sink) and the source that carries its mix.
struct PulseMonitor {
    std::string sinkName;
    std::string sourceName;
    pa_sample_spec samples{};
    pa_channel_map map{};
};

// A connection to the sound server, driven by the calling thread through a main loop of its own.
// Every wait ends early when the connection fails or `stop` becomes true; the thread that sets
// stop wakes the loop (pa_mainloop_wakeup) so the wait sees it at once.
class PulseClient {
public:
    PulseClient(pa_mainloop* loop, const std::atomic<bool>& stop);
    ~PulseClient();
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects to the server the environment names; never starts one.
    bool connect();
    // The default sink, its monitor source, and that source's sample format and channel map.
    std::optional<PulseMonitor> defaultSinkMonitor();
    // Runs the loop until done() holds; false when a failed connection or stop ended it first.
    // done() is asked again after every wake-up, and at least every tick when one is given.
    bool waitUntil(const std::function<bool()>& done, pa_usec_t tick = PA_USEC_INVALID);

    pa_context* context() const { return context_; }

private:
    // Waits for the reply of op, which sets replied; a reply that has not come is cancelled so
    // that its callback can no longer reach the caller's frame.
    bool awaitReply(pa_operation* op, const bool& replied);
    std::optional<std::string> defaultSinkName();
    std::optional<std::string> monitorSourceOf(const std::string& sink);
    bool readSourceFormat(PulseMonitor& monitor);

    pa_mainloop* loop_;
    const std::atomic<bool>& stop_;
    pa_context* context_ = nullptr;
};

}  // namespace velto::host
