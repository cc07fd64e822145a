#pragma once

#include "platform/dictionary/dictionary.h"

#include <QHash>

namespace tarvelo::platform {

// Answers from a table; Unavailable while `available` is false. Records every word asked.
class FakeDictionary : public Dictionary {
public:
    QHash<QString, QList<DictionaryDefinition>> entries;
    bool available = true;
    QStringList asked;

    QCoro::Task<DictionaryLookup> define(QString word) override {
        asked << word;
        if (!available)
            co_return DictionaryLookup{};
        const auto found = entries.constFind(word);
        if (found == entries.cend())
            co_return DictionaryLookup{DictionaryLookup::Status::NotFound, {}};
        co_return DictionaryLookup{DictionaryLookup::Status::Found, *found};
    }
};

} // namespace tarvelo::platform
