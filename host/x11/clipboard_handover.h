#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace velto::host {

class XcbDisplay;

// How long a hand-over waits for the clipboard manager.
struct HandoverTiming {
    std::chrono::milliseconds quiet{300};  // the wait while nobody asks for anything
    std::chrono::milliseconds busy{2000};  // the wait after each request for a form
    std::chrono::milliseconds cap{5000};   // the longest wait in all
};

// Hands what this process put on the clipboard to a clipboard manager before the process ends,
// while the event loop still runs, so that every form is served as usual (large ones in
// increments, which the toolkit's own hand-over at teardown cannot do, and without its blind
// five-second wait for a manager that never answers).
//
// It asks the manager to save the clipboard (ICCCM SAVE_TARGETS) and ends when the manager
// answers, when it takes the clipboard over, or when the manager stays quiet: managers that copy
// every new content at once (the GNOME 2 lineage, xfce4-clipman) never answer at all. While the
// manager asks for forms the wait goes on, up to a cap. GUI thread only.
class ClipboardHandover : public QObject {
public:
    // `owned` tells whether this process still holds the clipboard.
    explicit ClipboardHandover(std::function<bool()> owned, HandoverTiming timing = {});
    ~ClipboardHandover() override;

    // Calls `done` once, from the event loop, when the hand-over is over; at once when there is
    // nothing to hand over or no manager. A start while one runs ends with it.
    void start(std::function<void()> done);
    // Another program asked for a form of the clipboard: a manager may be copying it.
    void noteRequest();
    bool running() const { return timer_.isActive(); }

private:
    void poll();
    bool answered();
    void finish();

    std::function<bool()> owned_;
    HandoverTiming timing_;
    std::unique_ptr<XcbDisplay> display_;
    uint32_t window_ = 0;
    uint32_t managerSelection_ = 0;
    QTimer timer_;
    QElapsedTimer since_;
    std::chrono::milliseconds deadline_{};
    std::vector<std::function<void()>> done_;
};

}  // namespace velto::host
