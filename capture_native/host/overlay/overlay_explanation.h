#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace tarvelo::host {

// What the overlay's two answer areas show: plain values, copied on assignment and
// compared member by member (an absent text is not the empty text).

struct OverlaySense {
    std::optional<QString> pos;
    QString meaning;
    bool operator==(const OverlaySense&) const = default;
};

struct OverlayReading {
    QString ipaUs;
    QString ipaUk;
    QList<OverlaySense> senses;
    bool operator==(const OverlayReading&) const = default;
};

struct OverlayEvolutionStep {
    QString title;
    QString text;
    bool operator==(const OverlayEvolutionStep&) const = default;
};

struct OverlayOrigin {
    QString core;
    QList<OverlayEvolutionStep> evolution;

    // A core, or a step with a title or a text; exact emptiness, spaces count.
    bool hasContent() const;
    bool operator==(const OverlayOrigin&) const = default;
};

struct OverlayExplanation {
    std::optional<QString> pos;
    QString meaning;
    QString summary;
    std::optional<OverlayOrigin> origin;
    QList<OverlayReading> readings;
    QStringList posChips;

    // The one-line spoken form: the summary, else "pos · meaning", else the meaning.
    QString headline() const;
    bool operator==(const OverlayExplanation&) const = default;
};

namespace explanation_slot {
struct Hidden {
    bool operator==(const Hidden&) const = default;
};
struct LangUnsupported {
    bool operator==(const LangUnsupported&) const = default;
};
struct Loading {
    bool operator==(const Loading&) const = default;
};
struct Failed {
    // Why, when it is not the usual failure of one look-up: no backend to ask at all.
    QString problem;
    bool operator==(const Failed&) const = default;
};
struct NotAWord {
    bool operator==(const NotAWord&) const = default;
};
struct Ready {
    OverlayExplanation explanation;
    bool operator==(const Ready&) const = default;
};
} // namespace explanation_slot

// What the explanation slot shows; only Ready carries a value.
using ExplanationSlotState =
    std::variant<explanation_slot::Hidden, explanation_slot::LangUnsupported,
                 explanation_slot::Loading, explanation_slot::Failed, explanation_slot::NotAWord,
                 explanation_slot::Ready>;

namespace context_preview {
struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Loading {
    bool operator==(const Loading&) const = default;
};
struct Failed {
    bool operator==(const Failed&) const = default;
};
struct Ready {
    QString sentence;
    QString word;
    bool operator==(const Ready&) const = default;
};
} // namespace context_preview

// What the in-sentence line shows; only Ready carries values.
using ContextPreviewSlot = std::variant<context_preview::Idle, context_preview::Loading,
                                        context_preview::Failed, context_preview::Ready>;

} // namespace tarvelo::host
