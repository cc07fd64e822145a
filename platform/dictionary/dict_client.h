#pragma once

#include "platform/dictionary/dictionary.h"

#include <chrono>
#include <memory>

namespace tarvelo::platform {

// A DICT protocol (RFC 2229) client: one connection per look-up, DEFINE in every database,
// then QUIT. A server that cannot be reached, refuses, or does not finish within
// `timeout` answers Unavailable.
class DictClient : public Dictionary {
public:
    DictClient(QString host, quint16 port,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(4000));

    QCoro::Task<DictionaryLookup> define(QString word) override;

    // `word` as one quoted DICT argument: control characters dropped, quotes and
    // backslashes escaped, at most 200 characters, so it can never end or extend the
    // command.
    static QByteArray quotedWord(const QString& word);

private:
    QString _host;
    quint16 _port;
    std::chrono::milliseconds _timeout;
};

// The client for the "dictionary_server" setting ("host:port", "[v6]:port"); none when
// the setting cannot be read as one.
std::unique_ptr<Dictionary> makeConfiguredDictionary();

} // namespace tarvelo::platform
