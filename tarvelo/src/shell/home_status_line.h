#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo {

// One piece of the home's status line and how it is drawn.
struct StatusRun {
    enum class Look { plain, figure, emphasised };
    QString text;
    Look look = Look::plain;

    bool operator==(const StatusRun&) const = default;
};

// "5 words kept   ·   3 due today" as runs; empty when there is nothing to say (no kept
// words known above 0 and no due count known).
QList<StatusRun> homeStatusRuns(std::optional<qint64> kept, std::optional<qint64> due);

} // namespace tarvelo
