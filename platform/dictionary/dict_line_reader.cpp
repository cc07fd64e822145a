/*
 * Turns socket signals into awaited lines: new bytes and a disconnect are both relayed as
 * socketChanged, which readLine sleeps on until a line is buffered or a limit ends the wait.
 */
#include "platform/dictionary/dict_line_reader.h"

#include <QCoroSignal>

namespace tarvelo::platform {

DictLineReader::DictLineReader(QTcpSocket& socket, qint64 maxBytes)
    : _socket(socket)
    , _maxBytes(maxBytes) {
    connect(&socket, &QIODevice::readyRead, this, &DictLineReader::socketChanged);
    connect(&socket, &QAbstractSocket::disconnected, this, &DictLineReader::socketChanged);
}

QCoro::Task<std::optional<QByteArray>> DictLineReader::readLine(QDeadlineTimer deadline) {
    while (!_socket.canReadLine()) {
        // Bytes still buffered count too, so a line that never ends meets the cap although nothing
        // has been consumed yet.
        if (_consumed + _socket.bytesAvailable() > _maxBytes || deadline.hasExpired() ||
            _socket.state() != QAbstractSocket::ConnectedState)
            co_return std::nullopt;
        const auto woken = co_await qCoro(this, &DictLineReader::socketChanged,
                                          std::chrono::milliseconds(deadline.remainingTime()));
        if (!woken)
            co_return std::nullopt;
    }
    // A line buffered before the peer left is still returned, since the state is checked only when
    // no line is ready.
    QByteArray line = _socket.readLine();
    _consumed += line.size();
    if (_consumed > _maxBytes)
        co_return std::nullopt;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    co_return line;
}

} // namespace tarvelo::platform
