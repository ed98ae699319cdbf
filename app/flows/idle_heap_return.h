#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velto {

class CaptureController;

// Once the program has been at rest (home page or editor, no flow started) for `delay`, gives
// the heap's free memory back: the frames of earlier shots, let go, would otherwise keep the
// program large until it ends. Not sooner, so that a burst of shots reuses warm memory.
class IdleHeapReturn : public QObject {
    Q_OBJECT
public:
    explicit IdleHeapReturn(CaptureController& controller,
                            std::chrono::milliseconds delay = std::chrono::seconds(30),
                            std::function<void()> giveBack = {});

private:
    void onStage();

    const CaptureController& controller_;
    std::function<void()> giveBack_;
    QTimer timer_;
};

}  // namespace velto
