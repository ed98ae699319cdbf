/*
 * Asks the sound server for the default sink's monitor source and its format, turning the
 * library's asynchronous calls into blocking ones. Each query sends a request with a callback that
 * fills a Reply on the caller's stack, then runs the main loop through waitUntil until that
 * callback has reported. Callbacks run inside the loop on the calling thread, so the replies need
 * no lock. connect must succeed before the queries.
 */
#include "host/x11/pulse_client.h"

#include <pulse/introspect.h>

namespace velto::host {
namespace {

constexpr const char* kClientName = "VELTO CAPTURE";

}  // namespace

// The loop and the stop flag are borrowed and must outlive this object; the context is owned and
// may be null if its creation failed.
PulseClient::PulseClient(pa_mainloop* loop, const std::atomic<bool>& stop)
    : loop_(loop), stop_(stop), context_(pa_context_new(pa_mainloop_get_api(loop), kClientName)) {}

PulseClient::~PulseClient() {
    if (!context_) return;
    pa_context_disconnect(context_);
    pa_context_unref(context_);
}

bool PulseClient::connect() {
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    // pa_context_connect only starts connecting; the handshake proceeds while the loop runs.
    return waitUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
}

bool PulseClient::waitUntil(const std::function<bool()>& done, pa_usec_t tick) {
    // The loop takes microseconds in an int, so a tick must stay below about 35 minutes; -1 sleeps
    // until an event comes.
    const int timeout = tick == PA_USEC_INVALID ? -1 : static_cast<int>(tick);
    while (!done()) {
        // Checked after done(), so a result already there counts even when stop has been set.
        if (stop_.load() || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return false;
        if (pa_mainloop_prepare(loop_, timeout) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0) {
            return false;
        }
    }
    return true;
}

// replied is a reference because the callback changes it during the wait. The operation's
// reference is dropped on success and failure alike.
bool PulseClient::awaitReply(pa_operation* op, const bool& replied) {
    if (!op) return false;
    const bool ok = waitUntil([&replied] { return replied; });
    if (!ok) pa_operation_cancel(op);
    pa_operation_unref(op);
    return ok;
}

// The steps depend on each other: the sink's name finds its monitor source, whose name finds the
// format. One failure fails the whole.
std::optional<PulseMonitor> PulseClient::defaultSinkMonitor() {
    PulseMonitor monitor;
    auto sink = defaultSinkName();
    if (!sink) return std::nullopt;
    monitor.sinkName = *sink;
    auto source = monitorSourceOf(monitor.sinkName);
    if (!source) return std::nullopt;
    monitor.sourceName = *source;
    if (!readSourceFormat(monitor)) return std::nullopt;
    return monitor;
}

std::optional<std::string> PulseClient::defaultSinkName() {
    struct Reply {
        bool replied = false;
        std::string name;
    } reply;
    // info lives only during the callback, so the name is copied. replied is set even for a null
    // info, or a failed request would leave the wait running.
    auto onInfo = [](pa_context*, const pa_server_info* info, void* data) {
        auto* r = static_cast<Reply*>(data);
        if (info && info->default_sink_name) r->name = info->default_sink_name;
        r->replied = true;
    };
    if (!awaitReply(pa_context_get_server_info(context_, onInfo, &reply), reply.replied)) {
        return std::nullopt;
    }
    if (reply.name.empty()) return std::nullopt;
    return reply.name;
}

std::optional<std::string> PulseClient::monitorSourceOf(const std::string& sink) {
    struct Reply {
        bool replied = false;
        std::string source;
    } reply;
    auto onInfo = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* r = static_cast<Reply*>(data);
        if (info && info->monitor_source_name) r->source = info->monitor_source_name;
        // The callback comes once per entry and a last time with eol nonzero, at the end or on an
        // error; only then is the reply complete.
        if (eol != 0) r->replied = true;
    };
    pa_operation* op = pa_context_get_sink_info_by_name(context_, sink.c_str(), onInfo, &reply);
    if (!awaitReply(op, reply.replied) || reply.source.empty()) return std::nullopt;
    return reply.source;
}

bool PulseClient::readSourceFormat(PulseMonitor& monitor) {
    struct Reply {
        bool replied = false;
        bool found = false;
        PulseMonitor* monitor;
    } reply{.monitor = &monitor};
    auto onInfo = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* r = static_cast<Reply*>(data);
        if (info) {
            r->monitor->samples = info->sample_spec;
            r->monitor->map = info->channel_map;
            r->found = true;
        }
        if (eol != 0) r->replied = true;
    };
    pa_operation* op =
        pa_context_get_source_info_by_name(context_, monitor.sourceName.c_str(), onInfo, &reply);
    // A lookup that ends in an error also sets replied, so found tells whether a format really
    // arrived.
    return awaitReply(op, reply.replied) && reply.found;
}

}  // namespace velto::host
