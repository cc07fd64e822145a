#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// One sense of a reading, one reading, and the origin of a word, as "updateExplanation"
// carries them. An absent text is not the empty text.
struct ExplanationSense {
    std::optional<QString> pos;
    QString gloss;
    bool operator==(const ExplanationSense&) const = default;
};

struct ExplanationReading {
    QString ipaUs;
    QString ipaUk;
    QList<ExplanationSense> senses;
    bool operator==(const ExplanationReading&) const = default;
};

struct ExplanationOriginStep {
    QString title;
    QString text;
    bool operator==(const ExplanationOriginStep&) const = default;

    // A {title, text} map, or a string "title — text" (or with an en dash), both sides
    // trimmed of spaces and tabs; a string without a usable separator is all text, and
    // anything else an empty step.
    static ExplanationOriginStep fromValue(const QVariant& value);
};

struct ExplanationOrigin {
    QString core;
    QList<ExplanationOriginStep> evolution;
    bool operator==(const ExplanationOrigin&) const = default;
};

// What a "ready" update carries beside its phase.
struct Explanation {
    std::optional<QString> pos;
    std::optional<QString> meaning;
    std::optional<QString> summary;
    std::optional<ExplanationOrigin> origin;
    QList<ExplanationReading> readings;
    bool operator==(const Explanation&) const = default;
};

enum class ExplanationPhase { Loading, Ready, Failed, NotAWord };

// "loading", "ready", "failed" or "not_a_word".
QString explanationPhaseName(ExplanationPhase phase);

// The message of "updateExplanation": the phase and, with "ready", the explanation; with
// "failed", why, when it is not the usual failure of one look-up ("problem": no backend to
// ask at all).
struct ExplanationUpdate {
    ExplanationPhase phase = ExplanationPhase::Loading;
    std::optional<Explanation> explanation;
    QString problem;
    bool operator==(const ExplanationUpdate&) const = default;

    // The phase, the problem when there is one and, with an explanation, the texts it holds
    // and every reading.
    QVariantMap toMap() const;
    // Throws ChannelParseError for arguments that are not a map or name no phase. A ready
    // update always holds an explanation; its missing or mistyped entries read as absent,
    // empty or dropped, so nothing else fails.
    static ExplanationUpdate fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
