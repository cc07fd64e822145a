#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>

namespace tarvelo::api {

// A word's scheduling state. The client holds the first two; the backend writes them all.
struct WordFsrs {
    // The two the client holds; the backend sets the rest one by one.
    WordFsrs(double stability = 0, qint64 dueAt = 0)
        : stability(stability)
        , dueAt(dueAt) {}

    // Days.
    double stability = 0;
    // Milliseconds since 1970.
    qint64 dueAt = 0;
    double difficulty = 0;
    CardState state = CardState::review;
    qint64 reps = 0;
    qint64 lapses = 0;
    std::optional<qint64> lastReviewAt;

    static WordFsrs fromJson(const Json& object);
    Json toJson() const;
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
    // Read and checked by the client, but only the backend uses them.
    QString userId;
    QString targetNormalizationVersion;
    std::optional<QString> explanationCacheKey;
    qint64 fsrsEpoch = 0;
    qint64 updatedAt = 0;

    static Word fromJson(const Json& object);
    Json toJson() const;
    QString toString() const;
};

} // namespace tarvelo::api
