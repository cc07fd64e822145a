#include "tarvelo/src/shell/home_counts.h"

#include <QPointer>
#include <exception>

namespace tarvelo {

HomeCounts::HomeCounts(QObject* parent)
    : QObject(parent) {}

void HomeCounts::reset(Count wordCount, Count dueCount) {
    ++_generation;
    _kept.reset();
    _due.reset();
    Q_EMIT changed();
    if (wordCount)
        fetch(std::move(wordCount), &HomeCounts::_kept);
    if (dueCount)
        fetch(std::move(dueCount), &HomeCounts::_due);
}

QCoro::Task<void> HomeCounts::fetch(Count count, std::optional<qint64> HomeCounts::*field) {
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
