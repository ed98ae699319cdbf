/*
 * Admits one flow at a time through busy_, which the Pass destructor clears.
 */
#include "flow_gate.h"

#include <QCoroSignal>

namespace velto {

FlowGate::Pass::~Pass() {
    if (gate_) gate_->release();
}

std::optional<FlowGate::Pass> FlowGate::enter() {
    if (busy_) return std::nullopt;
    busy_ = true;
    // An interruption meant for an earlier flow must not end this one.
    interrupted_ = false;
    return std::optional<Pass>(std::in_place, this);
}

void FlowGate::interrupt() {
    interrupted_ = true;
    emit interruptRequested();
}

// Checks again after each wake-up, since another flow may have entered after the release.
QCoro::Task<> FlowGate::settled() {
    while (busy_) co_await qCoro(this, &FlowGate::released);
}

QCoro::Task<bool> FlowGate::sleep(std::chrono::milliseconds duration) {
    if (interrupted_) co_return false;
    co_await qCoro(this, &FlowGate::interruptRequested, duration);
    co_return !interrupted_;
}

void FlowGate::release() {
    busy_ = false;
    emit released();
}

}  // namespace velto
