#include "clipboard_handover.h"

#include "xcb_display.h"
#include "xcb_requests.h"

#include <algorithm>

namespace velto::host {

using namespace std::chrono_literals;

ClipboardHandover::ClipboardHandover(std::function<bool()> owned, HandoverTiming timing)
    : owned_(std::move(owned)), timing_(timing) {
    timer_.setInterval(10ms);
    connect(&timer_, &QTimer::timeout, this, &ClipboardHandover::poll);
}

ClipboardHandover::~ClipboardHandover() {
    if (display_ && window_ && display_->ok()) xcb_destroy_window(display_->connection(), window_);
}

void ClipboardHandover::start(std::function<void()> done) {
    done_.push_back(std::move(done));
    if (running()) return;
    if (!owned_()) return finish();
    // A connection of its own: the answer comes to a window the toolkit knows nothing about.
    if (!display_) display_ = std::make_unique<XcbDisplay>();
    xcb_connection_t* c = display_->connection();
    if (!display_->ok()) return finish();
    const auto atoms = internAtoms(c, {"CLIPBOARD_MANAGER", "SAVE_TARGETS", "VELTO_SAVED"});
    managerSelection_ = atoms[0];
    XcbReply<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms[0]), nullptr));
    if (!manager || manager->owner == XCB_WINDOW_NONE) return finish();
    if (!window_) {
        window_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, display_->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // No list of targets on the property: the manager saves them all.
    xcb_convert_selection(c, window_, atoms[0], atoms[1], atoms[2], XCB_CURRENT_TIME);
    xcb_flush(c);
    since_.start();
    deadline_ = timing_.quiet;
    timer_.start();
}

void ClipboardHandover::noteRequest() {
    if (!running()) return;
    const auto now = std::chrono::milliseconds(since_.elapsed());
    deadline_ = std::min(std::max(deadline_, now + timing_.busy), timing_.cap);
}

void ClipboardHandover::poll() {
    if (answered() || !owned_() || std::chrono::milliseconds(since_.elapsed()) >= deadline_)
        finish();
}

// The manager's reply to the request, whether it saved the content or refused.
bool ClipboardHandover::answered() {
    xcb_connection_t* c = display_->connection();
    bool replied = false;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        replied =
            replied || (notify->requestor == window_ && notify->selection == managerSelection_);
    }
    return replied || xcb_connection_has_error(c);
}

void ClipboardHandover::finish() {
    timer_.stop();
    // Called from the event loop even when there was nothing to wait for, like every ending.
    for (auto& done : std::exchange(done_, {}))
        QTimer::singleShot(0, this, [done = std::move(done)] { done(); });
}

}  // namespace velto::host
