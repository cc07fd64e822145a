/*
 * Runs two asynchronous counts side by side and stores an answer only if no newer round has begun,
 * which a generation number copied before the wait reveals.
 */
#include "tarvelo/src/shell/home_counts.h"

#include <QPointer>
#include <exception>

namespace tarvelo {

HomeCounts::HomeCounts(QObject* parent)
    : QObject(parent) {}

void HomeCounts::reset(Count wordCount, Count dueCount) {
    _wordCount = std::move(wordCount);
    _dueCount = std::move(dueCount);
    _kept.reset();
    _due.reset();
    Q_EMIT changed();
    refresh();
}

void HomeCounts::refresh() {
    ++_generation;
    if (_wordCount)
        fetch(_wordCount, &HomeCounts::_kept);
    if (_dueCount)
        fetch(_dueCount, &HomeCounts::_due);
}

QCoro::Task<void> HomeCounts::fetch(Count count, std::optional<qint64> HomeCounts::*field) {
    // The object can be destroyed during the await, so this guarded pointer is tested before a
    // member is read.
    QPointer<HomeCounts> self = this;
    const int generation = _generation;
    qint64 value = 0;
    try {
        value = co_await count();
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || generation != _generation)
        co_return;
    this->*field = value;
    Q_EMIT changed();
}

} // namespace tarvelo
