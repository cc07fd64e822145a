/*
 * Drives captures from straight-line benchmark code: the engine's coroutine becomes a plain return
 * value through a nested event loop, is timed, and its snapshot is handed to the cascade. Pointer
 * moves and painting rely on settle() to turn events, so a Qt application object must exist first.
 */
#include "bench/support/capture_runs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace tarvelo::bench {

void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

QVariantMap captureNow(const host::CaptureEngine& engine) {
    QVariantMap snapshot;
    bool done = false;
    QEventLoop loop;
    auto task = engine.captureSnapshot();
    auto continuation = task.then([&](QVariantMap result) {
        snapshot = std::move(result);
        done = true;
        loop.quit();
    });
    // A capture that fails early can finish before then() returns; its quit() would have hit a
    // loop not yet running, and exec() would then wait for good.
    if (!done)
        loop.exec();
    return snapshot;
}

void restPointerOn(QPoint target) {
    QCursor::setPos(target);
    // Returns only once the platform reports the pointer there, so `target` must be a point it can
    // reach.
    while (QCursor::pos() != target)
        settle();
    settle();
}

ResolvedCapture resolvedCaptureNow(const host::CaptureEngine& engine,
                                   const capture_core::CaptureCascade& cascade) {
    QElapsedTimer timer;
    timer.start();
    const QVariantMap snapshot = captureNow(engine);
    ResolvedCapture capture;
    capture.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    try {
        if (!snapshot.contains(QStringLiteral("error")))
            capture.result = cascade.resolve(capture_core::OcrSnapshot::fromMap(snapshot));
    } catch (const std::exception& error) {
        std::printf("    unreadable snapshot: %s\n", error.what());
    }
    return capture;
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values at q = 0.5 give index 5, the upper middle; q = 1 gives 10, which the min brings
    // back to 9.
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

} // namespace tarvelo::bench
