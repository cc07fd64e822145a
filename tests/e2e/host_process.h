#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace tarvelo::e2e {

// The real host executable, started on the test's X display with the test's isolated
// folders. Collects everything it logs.
class HostProcess {
public:
    HostProcess();
    ~HostProcess();

    // Set before start(): TARVELO_API_BASE_URL points it at the fake backend.
    void setEnvironment(const QString& name, const QString& value);
    // Set before start(): without TARVELO_API_BASE_URL it runs the bundled backend.
    void unsetEnvironment(const QString& name);
    // The address of the backend the host runs, once its log told it; empty after the
    // deadline.
    QString waitForBundledBackend(std::chrono::milliseconds deadline = std::chrono::seconds(60));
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
    // Its process id while it runs: how the accessibility tree tells its windows.
    qint64 processId() const { return _process.processId(); }

private:
    void collect();

    QProcess _process;
    QString _log;
};

// The X window ids whose title matches `titlePattern` (xdotool search --name).
QStringList findWindows(const QString& titlePattern);

// One request the fake backend received; `body` is the parsed JSON body, if any.
struct BackendRequest {
    QString method;
    QString target;
    QJsonValue body;
};

// The fake backend program on 127.0.0.1, seeded from a JSON file and logging every request
// it receives as one JSON line.
class FakeBackendProcess {
public:
    ~FakeBackendProcess();
    // Starts it on `seed` (its accounts and explanations, JSON), written to seed.json in
    // `folder`, logging the requests to requests.jsonl there, and waits for its base URL;
    // false when it did not come up. It listens on `port`, or on a free one when 0.
    bool start(const QByteArray& seed, const QString& folder, int port = 0);
    QString baseUrl() const { return _baseUrl; }

    // The requests received so far, oldest first.
    QList<BackendRequest> requests() const;
    // Waits until a request of `method` to a target starting with `path` arrived whose body
    // passes `matches`; false after the deadline.
    bool waitForRequest(const QString& method, const QString& path,
                        const std::function<bool(const QJsonObject& body)>& matches,
                        std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    // "METHOD target" per request, for failure messages.
    QString requestsText() const;

private:
    QProcess _process;
    QString _baseUrl;
    QString _logFile;
};

// Points `host` at `backend`, starts it and waits until it is up and its main window exists;
// answers that window's id, empty when a step failed (the host's log tells which).
QString launchAgainst(HostProcess& host, const FakeBackendProcess& backend);
// The same as scripts/run starts it: no backend address set, so it runs the bundled backend.
QString launchBundled(HostProcess& host);

// The fake notification server program, owning org.freedesktop.Notifications on the session
// bus of the test's environment and logging every notification it is sent.
class FakeNotificationServerProcess {
public:
    ~FakeNotificationServerProcess();
    // Starts it and waits until it owns the name; false when it did not.
    bool start(const QString& logFile);
    // The notifications received so far, oldest first, as the server logged them: "id",
    // "app_name", "summary", "body", "actions", "hints".
    QList<QJsonObject> notifications() const;
    // The sign-in codes the backend sent as notifications, oldest first.
    QStringList signInCodes() const;
    // The code sent after the first `seen` ones, once it arrived; empty after the deadline.
    QString waitForSignInCode(qsizetype seen,
                              std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;
    // Emits ActionInvoked(id, actionKey) as a click would; false when the server did not
    // confirm it.
    bool invokeAction(uint id, const QString& actionKey);
    QString output() const { return _output; }

private:
    bool waitForOutput(const QString& line);

    QProcess _process;
    QString _logFile;
    QString _output;
};

} // namespace tarvelo::e2e
