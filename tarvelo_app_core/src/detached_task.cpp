/*
 * Runs coroutines whose result nobody awaits and turns an escaping exception into one warning
 * line. runDetached drops the task that logFailure returns; logFailure awaits the work, catches
 * what it throws and returns whether it succeeded.
 */
#include "tarvelo_app_core/src/detached_task.h"

#include <QDebug>

namespace tarvelo::app_core {

QString failureReason(const std::exception_ptr& failure) {
    try {
        // Rethrowing a null exception_ptr is undefined, so a null one falls through to "unknown
        // failure".
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

void logFailureLine(const QString& what, const std::exception_ptr& failure) {
    qWarning().noquote()
        << QStringLiteral("Tarvelo: %1 failed: %2").arg(what, failureReason(failure));
}

// `what` is taken by value so that it lives in the coroutine frame; a reference could dangle once
// the caller has returned.
QCoro::Task<bool> logFailure(QCoro::Task<void> task, QString what) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logFailureLine(what, failure);
    co_return !failure;
}

void runDetached(QCoro::Task<void> task, const QString& what) {
    logFailure(std::move(task), what);
}

} // namespace tarvelo::app_core
