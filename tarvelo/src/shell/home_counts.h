#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace tarvelo {

// The home's kept and due counts. Each reset() clears both, starts their fetches and
// makes every answer of an earlier reset stale, so a late count of the previous sign-in
// never replaces the current one. A failed fetch leaves its count unknown. Main thread.
class HomeCounts : public QObject {
    Q_OBJECT
public:
    using Count = std::function<QCoro::Task<qint64>()>;

    explicit HomeCounts(QObject* parent = nullptr);

    // `dueCount` may be empty (signed out): the due count then stays unknown.
    void reset(Count wordCount, Count dueCount);
    // Fetches both counts again with the callbacks of the last reset(), keeping the ones
    // shown until their answers come; an earlier fetch still on its way is dropped.
    void refresh();

    std::optional<qint64> kept() const { return _kept; }
    std::optional<qint64> due() const { return _due; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> fetch(Count count, std::optional<qint64> HomeCounts::*field);

    Count _wordCount;
    Count _dueCount;
    int _generation = 0;
    std::optional<qint64> _kept;
    std::optional<qint64> _due;
};

} // namespace tarvelo
