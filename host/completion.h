#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace velto::host {

// Turns a platform's completion callback into something a coroutine can await. The promise lives
// only in the callback: a callback that is dropped without being called (its platform was
// destroyed) still ends the wait, with no value.
template <class T>
class Completion {
public:
    Completion() {
        promise_->start();
        finished_ = promise_->future();
    }

    // Call once.
    std::function<void(T)> callback() {
        return [promise = std::move(promise_), value = value_](T v) {
            if (promise->future().isFinished()) return;
            *value = std::move(v);
            promise->finish();
        };
    }
    QFuture<void> finished() const { return finished_; }
    // After `finished`: the value given, if any.
    const std::optional<T>& value() const { return *value_; }

private:
    std::shared_ptr<QPromise<void>> promise_ = std::make_shared<QPromise<void>>();
    std::shared_ptr<std::optional<T>> value_ = std::make_shared<std::optional<T>>();
    QFuture<void> finished_;
};

template <>
class Completion<void> {
public:
    Completion() {
        promise_->start();
        finished_ = promise_->future();
    }

    // Call once.
    std::function<void()> callback() {
        return [promise = std::move(promise_)] {
            if (!promise->future().isFinished()) promise->finish();
        };
    }
    QFuture<void> finished() const { return finished_; }

private:
    std::shared_ptr<QPromise<void>> promise_ = std::make_shared<QPromise<void>>();
    QFuture<void> finished_;
};

}  // namespace velto::host
