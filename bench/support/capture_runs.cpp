#include "bench/support/capture_runs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>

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
    if (!done)
        loop.exec();
    return snapshot;
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

} // namespace tarvelo::bench
