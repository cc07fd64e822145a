#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

namespace tarvelo::platform {

// One entry a dictionary gave for a word.
struct DictionaryDefinition {
    QString database;    // the dictionary's short name ("wn")
    QString description; // its long name ("WordNet (r) 3.0")
    QString text;        // the entry as plain text

    bool operator==(const DictionaryDefinition&) const = default;
};

struct DictionaryLookup {
    enum class Status {
        Found,
        NotFound,    // the dictionary answered and has no entry
        Unavailable, // no dictionary could be reached or it failed to answer
    };
    Status status = Status::Unavailable;
    QList<DictionaryDefinition> definitions;
};

// Looks words up in a dictionary on this computer. Main thread; a look-up never blocks it
// and never throws: every failure answers Unavailable.
class Dictionary {
public:
    virtual ~Dictionary() = default;
    virtual QCoro::Task<DictionaryLookup> define(QString word) = 0;
};

} // namespace tarvelo::platform
