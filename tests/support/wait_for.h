#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace velto::test {

// Runs a task to completion on a nested event loop, like QCoro::waitFor, but rethrows the
// task's exception instead of leaving the loop running forever.
template <typename T>
T waitFor(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run());
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto run = [&]() -> QCoro::Task<> {
            try {
                result = co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run());
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

}  // namespace velto::test
