#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tarvelo::testing {

// A DICT server on 127.0.0.1 that answers every DEFINE with `answer` and records the
// commands it was sent. With `splitAt` offsets the answer goes out in pieces 20 ms apart,
// so the client reads each piece on its own.
class ScriptedDictServer : public QObject {
public:
    QByteArray banner = "220 dictd test <auth.mime> <1.2@host>\r\n";
    QByteArray answer;
    QList<qsizetype> splitAt;
    QList<QByteArray> commands;

    ScriptedDictServer() {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            socket->write(banner);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    commands << line;
                    if (line.startsWith("DEFINE"))
                        sendAnswer(socket);
                    else if (line.startsWith("QUIT"))
                        socket->write("221 bye\r\n");
                }
            });
        });
    }
    quint16 port() const { return _server.serverPort(); }

private:
    void sendAnswer(QTcpSocket* socket) {
        qsizetype from = 0;
        int delay = 0;
        QList<qsizetype> ends = splitAt;
        ends << answer.size();
        for (const qsizetype end : ends) {
            const QByteArray piece = answer.mid(from, end - from);
            from = end;
            QTimer::singleShot(delay, socket, [socket, piece] {
                socket->write(piece);
                socket->flush();
            });
            delay += 20;
        }
    }

    QTcpServer _server;
};

} // namespace tarvelo::testing
