#pragma once

#include "tarvelo_api/src/enumerations.h"
#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvelo::api {

struct WordSense {
    std::optional<QString> pos;
    QString gloss;

    static WordSense fromJson(const Json& object);
    Json toJson() const;
};

struct Reading {
    QString ipaUs;
    QString ipaUk;
    std::vector<WordSense> senses;

    static Reading fromJson(const Json& object);
    Json toJson() const;
};

// One step of a word's history. Read from an object {"title", "text"} or from a string
// "title — text" (an en dash also serves); anything else reads as an empty step.
struct WordEvolutionStep {
    QString title;
    QString text;

    static WordEvolutionStep fromJson(const Json& value);
    Json toJson() const;
    bool isEmpty() const { return title.isEmpty() && text.isEmpty(); }
};

struct WordOrigin {
    QString core;
    std::vector<WordEvolutionStep> evolution;

    static WordOrigin fromJson(const Json& object);
    Json toJson() const;
    bool hasAny() const;
};

struct WordExplanation {
    QString summary;
    std::optional<WordOrigin> origin;
    std::vector<Reading> readings;

    static WordExplanation fromJson(const Json& object);
    // "origin" is left out when there is none.
    Json toJson() const;
    // The senses of every reading, reading after reading.
    std::vector<WordSense> senses() const;
    // The first sense of the first reading; later readings are not consulted.
    std::optional<WordSense> primarySense() const;
};

// The answer of `explain`.
struct ExplainResult {
    ExplainStatus status = ExplainStatus::anonMiss;
    std::optional<WordExplanation> explanation;

    static ExplainResult fromJson(const Json& object);
    // "explanation" is left out when there is none.
    Json toJson() const;
};

} // namespace tarvelo::api
