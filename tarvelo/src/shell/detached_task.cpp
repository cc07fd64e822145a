/*
 * Awaits the task inside a wrapper coroutine whose frame owns it, so the discarded return value
 * loses neither the work nor its exception.
 */
#include "tarvelo/src/shell/detached_task.h"

#include <QDebug>
#include <exception>

namespace tarvelo {
namespace {

// Both parameters are by value: the frame needs the text after the caller's reference is gone.
QCoro::Task<void> guarded(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning().noquote()
            << QStringLiteral("Tarvelo: %1 failed: %2").arg(what, QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Tarvelo: %1 failed").arg(what);
    }
}

} // namespace

void runDetached(QCoro::Task<void> task, const QString& what) {
    guarded(std::move(task), what);
}

} // namespace tarvelo
