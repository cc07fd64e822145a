#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QTcpSocket>
#include <optional>

namespace tarvelo::platform {

// Reads the CRLF lines of one DICT conversation from a connected socket. While no whole
// line is buffered it waits for more bytes (or the peer leaving), so a line split across
// TCP reads never keeps the event loop busy. The conversation is capped as a whole: once
// it passes `maxBytes`, every read fails.
class DictLineReader : public QObject {
    Q_OBJECT
public:
    DictLineReader(QTcpSocket& socket, qint64 maxBytes);

    // The next line without its end; none when `deadline` passes, the peer goes or the
    // cap is passed.
    QCoro::Task<std::optional<QByteArray>> readLine(QDeadlineTimer deadline);

Q_SIGNALS:
    void socketChanged();

private:
    QTcpSocket& _socket;
    qint64 _maxBytes;
    qint64 _consumed = 0;
};

} // namespace tarvelo::platform
