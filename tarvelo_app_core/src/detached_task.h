#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace tarvelo::app_core {

// What a failure says of itself: a std::exception's message, else "unknown failure".
QString failureReason(const std::exception_ptr& failure);

// Logs `failure` as "Tarvelo: <what> failed: <reason>".
void logFailureLine(const QString& what, const std::exception_ptr& failure);

// Awaits `task`; a failure it ends with goes no further than the log line above. Resolves
// to whether the task succeeded. Main thread.
QCoro::Task<bool> logFailure(QCoro::Task<void> task, QString what);

// As above for a task with a result: the result, or nothing once the failure is logged.
template <typename T> QCoro::Task<std::optional<T>> logFailure(QCoro::Task<T> task, QString what) {
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailureLine(what, failure);
    co_return std::nullopt;
}

// Starts `task` without waiting for it; a failure it ends with is logged as above instead
// of being lost. Main thread.
void runDetached(QCoro::Task<void> task, const QString& what);
// As above for a task whose result nobody reads.
template <typename T> void runDetached(QCoro::Task<T> task, const QString& what) {
    logFailure(std::move(task), what);
}

} // namespace tarvelo::app_core
