#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>

namespace tarvelo::api {

// A word's scheduling state; the backend sends more, which is checked and dropped.
struct WordFsrs {
    // Days.
    double stability = 0;
    // Milliseconds since 1970.
    qint64 dueAt = 0;

    static WordFsrs fromJson(const Json& object);
};

// A word saved to the account.
struct Word {
    QString id;
    QString targetLanguage;
    QString surfaceUnit;
    QString normalizedUnit;
    bool isPhrase = false;
    std::optional<QString> pos;
    ExplanationState explanationState = ExplanationState::pending;
    // Milliseconds since 1970.
    qint64 createdAt = 0;
    // Set while the word sits in the recently deleted list.
    std::optional<qint64> deletedAt;
    std::optional<WordFsrs> fsrs;

    static Word fromJson(const Json& object);
    QString toString() const;
};

} // namespace tarvelo::api
