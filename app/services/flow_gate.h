#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace velto {

// Lets one flow of an object run at a time. Another operation may interrupt the running flow
// and wait until it has let go; the flow looks at interrupted() after each of its waits and ends
// without touching what the interrupter now owns.
class FlowGate : public QObject {
    Q_OBJECT
public:
    // Held by the running flow; the flow lets go when its pass is destroyed.
    class Pass {
    public:
        explicit Pass(FlowGate* gate) : gate_(gate) {}
        Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        FlowGate* gate_;
    };

    // A pass when no flow runs; none otherwise.
    std::optional<Pass> enter();
    bool busy() const { return busy_; }
    bool interrupted() const { return interrupted_; }

    void interrupt();
    // Completes once no flow runs.
    QCoro::Task<> settled();
    // Waits for the given time; false when interrupted before or during the wait.
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration);

signals:
    void interruptRequested();
    void released();

private:
    void release();

    bool busy_ = false;
    bool interrupted_ = false;
};

}  // namespace velto
