#include "idle_heap_return.h"

#include "flows/capture_controller.h"
#include "services/heap_return.h"

namespace velto {

IdleHeapReturn::IdleHeapReturn(CaptureController& controller, std::chrono::milliseconds delay,
                               std::function<void()> giveBack)
    : QObject(&controller),
      controller_(controller),
      giveBack_(giveBack ? std::move(giveBack) : returnFreedHeap) {
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, [this] { giveBack_(); });
    connect(&controller, &CaptureController::changed, this, &IdleHeapReturn::onStage);
}

// Every change of the controller's state at rest starts the wait again; the overlay and a
// recording stop it.
void IdleHeapReturn::onStage() {
    const Stage stage = controller_.stage();
    if (stage == Stage::home || stage == Stage::editor)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace velto
