/*
 * Carries a request from a later launch to the process already running, as one line of text over a
 * local socket. The launching side goes through send(), which connects, writes the line and
 * disconnects; the running side accepts connections, splits what arrives into lines and turns
 * those it knows into signals. Both sides use the same constants, so a request counts only when it
 * matches byte for byte, line break included. listen() is for a launch whose request nobody took.
 */
#include "host_app/single_instance.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace tarvelo::host_app {

namespace {
const QByteArray kReopenRequest = QByteArrayLiteral("reopen\n");
// Read in both directions: askRunningInstance() looks up the line for a command,
// acceptConnections() the command for a line. A command without an entry here cannot be sent.
const std::pair<InstanceCommand, QByteArray> kCommandRequests[] = {
    {InstanceCommand::capture, QByteArrayLiteral("capture\n")},
    {InstanceCommand::review, QByteArrayLiteral("review\n")},
    {InstanceCommand::wordBook, QByteArrayLiteral("wordBook\n")},
};
constexpr int kConnectTimeoutMs = 1000;
// Far above the one request there is; a peer that sends more without a line break is not
// a launch of ours.
constexpr qint64 kLineLimit = 256;

QString runtimeFolder() {
    // The per-user runtime folder, never the shared temporary folder, where another user
    // could take the name first.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime location the home folder serves, which also belongs to the one user.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}
bool answers(const QString& socketPath) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    return probe.waitForConnected(kConnectTimeoutMs);
}
} // namespace

std::optional<InstanceCommand> commandFromArguments(const QStringList& arguments) {
    // The order of the arguments decides, not that of the checks: "--review --capture" gives
    // review. The match is exact, and other arguments are skipped.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--capture"))
            return InstanceCommand::capture;
        if (argument == QLatin1String("--review"))
            return InstanceCommand::review;
        if (argument == QLatin1String("--word-book"))
            return InstanceCommand::wordBook;
    }
    return std::nullopt;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent,
                               std::chrono::milliseconds idleLimit)
    : QObject(parent)
    , _socketPath(QDir(runtimeFolder()).filePath(name))
    , _idleLimit(idleLimit) {
    // Must be set before listen(), which creates the socket with these access rights.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

bool SingleInstance::askRunningInstanceToReopen(std::chrono::milliseconds patience) {
    return send(kReopenRequest, patience);
}

bool SingleInstance::askRunningInstance(InstanceCommand command,
                                        std::chrono::milliseconds patience) {
    for (const auto& [known, request] : kCommandRequests) {
        if (known == command)
            return send(request, patience);
    }
    return false;
}

bool SingleInstance::send(const QByteArray& request, std::chrono::milliseconds patience) {
    // The deadline is checked only after a failed try, so a patience of zero still makes one
    // attempt, and the last attempt may run up to a second past the deadline.
    const QDeadlineTimer deadline(patience);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(_socketPath);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(request);
            // Once connected there is no further try: a write that does not finish in time answers
            // false even if patience is left.
            const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen() {
    // Listening replaces whatever file has the name, so a launch that started listening
    // since we asked must be looked for first; a socket nobody answers on is left over
    // from a crash.
    if (answers(_socketPath))
        return false;
    if (_server.listen(_socketPath))
        return true;
    // The probe above got no answer, so the name is held by a leftover. It is removed and
    // listening is tried once more; a second failure ends in the warning.
    if (_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(_socketPath);
        if (_server.listen(_socketPath))
            return true;
    }
    qWarning().noquote() << "Tarvelo: cannot guard against a second instance:"
                         << _server.errorString();
    return false;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        socket->setReadBufferSize(kLineLimit);
        // The timer is a child of the socket, so it goes away with it and cannot fire for a
        // deleted connection.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        const auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        connect(idle, &QTimer::timeout, socket, drop);
        idle->start(_idleLimit);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle, drop] {
            idle->start(_idleLimit);
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kLineLimit + 1);
                if (line == kReopenRequest)
                    Q_EMIT reopenRequested();
                // A line that matches no request is ignored and the connection stays open.
                for (const auto& [command, request] : kCommandRequests) {
                    if (line == request)
                        Q_EMIT commandRequested(command);
                }
            }
            // The read buffer holds at most kLineLimit bytes, so a full buffer without a line
            // break could never grow into a complete line. The comparison must include equality:
            // 256 waiting bytes are already the most there can be.
            if (socket->bytesAvailable() >= kLineLimit)
                drop();
        });
    }
}

} // namespace tarvelo::host_app
