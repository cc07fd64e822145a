#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace tarvelo::host_app {

// What a later launch asks of the running instance besides its window: the command-line
// options --capture, --review and --word-book, which a desktop without global shortcuts for
// applications binds to keys of its own.
enum class InstanceCommand { capture, review, wordBook };

// The command the launch's arguments name, if any (the first of them).
std::optional<InstanceCommand> commandFromArguments(const QStringList& arguments);

// Keeps the app to one running instance per user. The first instance listens on a local
// socket in the user's runtime folder, named after the bundle identifier; a later launch
// connects, asks it to reopen its window and exits. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A connection that sends nothing for `idleLimit` is dropped.
    explicit SingleInstance(const QString& name = QStringLiteral("org.tarvelo.Tarvelo"),
                            QObject* parent = nullptr,
                            std::chrono::milliseconds idleLimit = std::chrono::seconds(5));

    // Asks an instance already listening to reopen its window. Answers true when one took
    // the request; this process should then exit. Tries again for up to `patience` while
    // nobody listens yet (an owner still starting), each try waiting at most a second;
    // blocks, before the event loop runs.
    bool askRunningInstanceToReopen(std::chrono::milliseconds patience = {});
    // The same for `command` in place of the window.
    bool askRunningInstance(InstanceCommand command, std::chrono::milliseconds patience = {});

    // Starts listening for later launches, replacing a socket left behind by an instance
    // that crashed. Answers false when another instance took the socket first (ask it to
    // reopen), and false with a log line when the socket cannot be made.
    bool listen();

    QString socketPath() const { return _socketPath; }

Q_SIGNALS:
    // A later launch asked for the window; emitted on a later turn of the event loop.
    void reopenRequested();
    // A later launch asked for `command`; emitted on a later turn of the event loop.
    void commandRequested(tarvelo::host_app::InstanceCommand command);

private:
    bool send(const QByteArray& request, std::chrono::milliseconds patience);
    void acceptConnections();

    QString _socketPath;
    std::chrono::milliseconds _idleLimit;
    QLocalServer _server;
};

} // namespace tarvelo::host_app
