/*
 * Builds the line from two independent parts, kept then due, and puts a separator between them
 * only when both are present.
 */
#include "tarvelo/src/shell/home_status_line.h"

namespace tarvelo {

QList<StatusRun> homeStatusRuns(std::optional<qint64> kept, std::optional<qint64> due) {
    QList<StatusRun> runs;
    if (kept && *kept > 0) {
        runs << StatusRun{QString::number(*kept), StatusRun::Look::figure}
             << StatusRun{*kept == 1 ? QStringLiteral(" word kept")
                                     : QStringLiteral(" words kept")};
    }
    if (due) {
        if (!runs.isEmpty())
            runs << StatusRun{QStringLiteral("   \u00b7   ")};
        // A known count of 0 or below still says something: kept 2 with due -1 ends in "all caught
        // up".
        if (*due <= 0) {
            runs << StatusRun{QStringLiteral("all caught up")};
        } else {
            runs << StatusRun{QString::number(*due), StatusRun::Look::emphasised}
                 << StatusRun{QStringLiteral(" due today"), StatusRun::Look::emphasised};
        }
    }
    return runs;
}

} // namespace tarvelo
