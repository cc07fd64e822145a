#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tarvelo {

// The shape in which an explanation travels between the overlay explanation controller,
// the local cache and the overlay. Plain values.
struct SenseParts {
    QString gloss;
    std::optional<QString> pos;

    bool operator==(const SenseParts&) const = default;
};

struct ReadingParts {
    QString ipaUk;
    QString ipaUs;
    QList<SenseParts> senses;

    bool operator==(const ReadingParts&) const = default;
};

struct StepParts {
    QString text;
    QString title;

    bool operator==(const StepParts&) const = default;
};

struct OriginParts {
    QString core;
    QList<StepParts> evolution;

    bool operator==(const OriginParts&) const = default;
};

struct ExplanationParts {
    std::optional<OriginParts> origin;
    QList<ReadingParts> readings;
    QString summary;

    bool operator==(const ExplanationParts&) const = default;
};

} // namespace tarvelo
