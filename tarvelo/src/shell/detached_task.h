#pragma once

#include <QCoroTask>
#include <QString>

namespace tarvelo {

// Starts `task` without waiting for it. A failure it ends with is logged as
// "Tarvelo: <what> failed: <reason>" instead of being lost. Main thread.
void runDetached(QCoro::Task<void> task, const QString& what);

} // namespace tarvelo
