#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tarvelo::local_store {

// A saved word as the local database holds it. Plain value; toString is its debug form.
struct WordRow {
    QString clientRowId;
    QString targetLanguage;
    QString surfaceUnit;
    QString normalizedUnit;
    QString targetNormalizationVersion;
    bool isPhrase = false;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::optional<std::int64_t> deletedAt;
    bool claimed = false;
    std::int64_t contextCount = 0;

    QString toString() const;
    bool operator==(const WordRow&) const = default;
};

// One sentence a word was captured in; its identifier is the journal entry's.
struct ContextRow {
    QString clientRowId;
    QString wordClientRowId;
    std::optional<QString> contextText;
    std::optional<QString> contextLanguage;
    std::optional<std::int64_t> spanStart;
    std::optional<std::int64_t> spanEnd;
    std::int64_t createdAt = 0;

    QString toString() const;
    bool operator==(const ContextRow&) const = default;
};

// The cached explanation of a unit, as the explanation cache stores and answers it.
struct LocalSense {
    std::optional<QString> pos;
    QString gloss;

    QString toString() const;
    bool operator==(const LocalSense&) const = default;
};

struct LocalReading {
    QString ipaUs;
    QString ipaUk;
    QList<LocalSense> senses;

    QString toString() const;
    bool operator==(const LocalReading&) const = default;
};

struct LocalEvolutionStep {
    QString title;
    QString text;

    // Non-empty when the title or the text is.
    bool isEmpty() const { return title.isEmpty() && text.isEmpty(); }

    // An object {"title", "text"} (null reads as empty), or an older plain text "title — text"
    // (em or en dash) or just "text"; both sides trimmed. Any other value gives an empty step.
    static LocalEvolutionStep fromJson(const nlohmann::ordered_json& value);
    // {"title": ..., "text": ...}.
    nlohmann::ordered_json toJson() const;

    QString toString() const;
    bool operator==(const LocalEvolutionStep&) const = default;
};

struct LocalOrigin {
    QString core;
    QList<LocalEvolutionStep> evolution;

    // Something worth showing: a core, or a step with a title or a text.
    bool hasAny() const;

    QString toString() const;
    bool operator==(const LocalOrigin&) const = default;
};

struct LocalExplanation {
    QString summary;
    std::optional<LocalOrigin> origin;
    QList<LocalReading> readings;

    QString toString() const;
    bool operator==(const LocalExplanation&) const = default;
};

// One buffered metric event: its JSON text and its buffer sequence number.
struct MetricRecord {
    QString payload;
    std::int64_t seq = 0;

    bool operator==(const MetricRecord&) const = default;
};

} // namespace tarvelo::local_store
