#pragma once

#include "tests/support/async_wait.h"

#include <QProcess>
#include <QStringList>
#include <signal.h>

namespace tarvelo::backend::testing {

// The real tarvelo-backend (TARVELO_BACKEND_PROGRAM, defined by the test), started as the
// host starts it.
class BackendProcess {
public:
    explicit BackendProcess(QStringList arguments, const QString& busAddress = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A bus with nothing on it unless the test gives one: the code goes nowhere else.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           busAddress.isEmpty() ? QStringLiteral("unix:path=/nonexistent")
                                                : busAddress);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARVELO_BACKEND_PROGRAM), arguments);
    }
    ~BackendProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The ready line, or empty when the process ended or printed nothing in time.
    QByteArray readyLine() {
        if (!tarvelo::testing::waitUntil(
                [&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }))
            return {};
        return process.readLine().trimmed();
    }
    int port(const QByteArray& line) const { return line.mid(line.lastIndexOf(':') + 1).toInt(); }
    bool stop() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        return process.waitForFinished(30000);
    }

    QProcess process;
};

} // namespace tarvelo::backend::testing
