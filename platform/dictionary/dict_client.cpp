/*
 * Looks a word up on a DICT server in one conversation: connect, read the greeting, send DEFINE,
 * collect the definitions, send QUIT. A single deadline covers all waiting, and a timeout, a lost
 * connection or an unexpected status ends the lookup with a default result, dropping definitions
 * already read. Each define() opens its own socket, so lookups share no connection.
 * makeConfiguredDictionary() builds the client from the server setting, or gives null when that is
 * unusable.
 */
#include "platform/dictionary/dict_client.h"

#include "platform/dictionary/dict_line_reader.h"
#include "platform/settings/app_settings.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace tarvelo::platform {
namespace {

constexpr int kMaxWordLength = 200;
// The whole conversation, banner included: far above any real entry.
constexpr qint64 kMaxAnswerBytes = 1 << 20;

// The code must stand alone or be followed by a space: "250 ok" gives 250, while "2500 ok" and
// "hello" give -1, which no caller accepts.
int statusOf(const QByteArray& line) {
    bool ok = false;
    const int status = line.left(3).toInt(&ok);
    return ok && (line.size() == 3 || line[3] == ' ') ? status : -1;
}

// The quoted arguments of a 151 line: "word" database "description".
QStringList quotedArguments(const QByteArray& line) {
    // For example, `151 "ice cream" db "A dictionary"` gives ice cream, db and A dictionary: the
    // space inside the quotes does not split the argument.
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    const QString text = QString::fromUtf8(line.mid(4));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // A backslash takes the next character as it is, so an escaped quote does not end the
            // argument.
            if (ch == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (ch == QLatin1Char('"'))
                quoted = false;
            else
                current += ch;
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            // Set at the quote itself, so that `""` counts as an empty argument and the later ones
            // keep their positions.
            inArgument = true;
        } else if (ch == QLatin1Char(' ')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    // The last argument has no space after it to complete it.
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace

DictClient::DictClient(QString host, quint16 port, std::chrono::milliseconds timeout)
    : _host(std::move(host))
    , _port(port)
    , _timeout(timeout) {}

QByteArray DictClient::quotedWord(const QString& word) {
    QString kept;
    for (const QChar ch : word) {
        // Dropping control characters keeps a line break in the word from ending the command and
        // starting another.
        if (ch.category() == QChar::Other_Control)
            continue;
        // Counts the added backslashes too. It is tested before each character, so an escaped one
        // can bring the length to 201.
        if (kept.size() >= kMaxWordLength)
            break;
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            kept += QLatin1Char('\\');
        kept += ch;
    }
    return '"' + kept.toUtf8() + '"';
}

QCoro::Task<DictionaryLookup> DictClient::define(QString word) {
    // The members are read before the first co_await, and the steps after it work on these copies.
    const QString host = _host;
    const quint16 port = _port;
    const QDeadlineTimer deadline(_timeout);
    QTcpSocket socket;
    socket.connectToHost(host, port);
    // Watch the state, so a refused connection ends at once rather than at the deadline.
    while (socket.state() != QAbstractSocket::ConnectedState) {
        // connectToHost() leaves the unconnected state at once, so finding it here means that the
        // attempt has failed.
        if (socket.state() == QAbstractSocket::UnconnectedState || deadline.hasExpired())
            co_return DictionaryLookup{};
        // Each wait gets only what is left: with 300 of 1000 ms used, the next state change has
        // 700 ms.
        const auto changed = co_await qCoro(&socket, &QAbstractSocket::stateChanged,
                                            std::chrono::milliseconds(deadline.remainingTime()));
        if (!changed)
            co_return DictionaryLookup{};
    }
    DictLineReader reader(socket, kMaxAnswerBytes);
    const std::optional<QByteArray> banner = co_await reader.readLine(deadline);
    if (!banner || statusOf(*banner) != 220)
        co_return DictionaryLookup{};
    // `*` asks for the matches of all the server's databases.
    socket.write("DEFINE * " + quotedWord(word) + "\r\n");

    DictionaryLookup lookup{DictionaryLookup::Status::Unavailable, {}};
    for (;;) {
        const std::optional<QByteArray> line = co_await reader.readLine(deadline);
        if (!line)
            co_return DictionaryLookup{};
        const int status = statusOf(*line);
        // 552 is the server's "no match", a real answer and so kept apart from Unavailable.
        if (status == 552) {
            lookup.status = DictionaryLookup::Status::NotFound;
            break;
        }
        // 150 only announces that definitions follow; each of them then starts with its own 151
        // line.
        if (status == 150)
            continue;
        if (status == 250) {
            lookup.status = lookup.definitions.isEmpty() ? DictionaryLookup::Status::NotFound
                                                         : DictionaryLookup::Status::Found;
            break;
        }
        if (status != 151)
            co_return DictionaryLookup{};
        const QStringList arguments = quotedArguments(*line);
        // Argument 0 is the word itself. value() gives an empty string for a missing argument, so
        // a short line still yields a definition.
        DictionaryDefinition definition{arguments.value(1), arguments.value(2), {}};
        QStringList text;
        for (;;) {
            const std::optional<QByteArray> textLine = co_await reader.readLine(deadline);
            if (!textLine)
                co_return DictionaryLookup{};
            // A lone dot ends the text. A text line that is just a dot arrives as "..", passes
            // this test and is cut back to one below.
            if (*textLine == ".")
                break;
            // Lines that begin with a dot come doubled.
            text << QString::fromUtf8(textLine->startsWith("..") ? textLine->mid(1) : *textLine);
        }
        definition.text = text.join(QLatin1Char('\n'));
        lookup.definitions << definition;
    }
    socket.write("QUIT\r\n");
    // The socket is destroyed when the coroutine returns, so QUIT is pushed out now. Its reply is
    // not awaited, as the result is complete.
    socket.flush();
    socket.disconnectFromHost();
    co_return lookup;
}

std::unique_ptr<Dictionary> makeConfiguredDictionary() {
    const QString server = AppSettings::value(Setting::DictionaryServer).trimmed();
    // The last colon is taken because an IPv6 host has colons of its own: `[host]:2628` splits
    // into `[host]` and 2628. No colon gives -1 and a missing host 0, and both are refused.
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return nullptr;
    QString host = server.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = server.mid(colon + 1).toUInt(&ok);
    // The range is checked before the cast, which would otherwise turn 70000 into port 4464.
    if (!ok || port == 0 || port > 65535 || host.isEmpty())
        return nullptr;
    return std::make_unique<DictClient>(host, quint16(port));
}

} // namespace tarvelo::platform
