#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>

namespace tarvelo::e2e {

// The real host executable, started on the test's X display with the test's isolated
// folders. Collects everything it logs.
class HostProcess {
public:
    HostProcess();
    ~HostProcess();

    // Set before start(): TARVELO_API_BASE_URL points it at the fake backend.
    void setEnvironment(const QString& name, const QString& value);
    bool start(const QStringList& arguments = {});
    // Waits until the host logged a line containing `text`.
    bool waitForLog(const QString& text,
                    std::chrono::milliseconds deadline = std::chrono::seconds(20));
    QString log() const { return _log; }
    // Asks the host to end as a logout would (SIGTERM) and answers its exit code, or -1
    // when it did not end in time or crashed.
    int terminate(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits for the host to end by itself and answers its exit code, or -1 when it did not
    // end in time or crashed.
    int waitForExit(std::chrono::milliseconds deadline);
    bool isRunning() const { return _process.state() != QProcess::NotRunning; }

private:
    void collect();

    QProcess _process;
    QString _log;
};

// The X window ids whose title matches `titlePattern` (xdotool search --name).
QStringList findWindows(const QString& titlePattern);

// The fake backend program on 127.0.0.1, seeded from a JSON file and logging every request
// it receives as one JSON line.
class FakeBackendProcess {
public:
    ~FakeBackendProcess();
    // Starts it and waits for its base URL; false when it did not come up.
    bool start(const QString& seedFile, const QString& logFile);
    QString baseUrl() const { return _baseUrl; }

private:
    QProcess _process;
    QString _baseUrl;
};

} // namespace tarvelo::e2e
