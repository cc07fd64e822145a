/*
 * Turns an explanation as received into the state the overlay's card shows. Readings and origin
 * are copied into overlay types, then filtered by makeOverlayExplanation and wrapped as Ready. If
 * no reading survives, the message's single meaning is tried before the result is Failed. The
 * functions share no state and leave their input unchanged.
 */
#include "capture_native/host/plugin/overlay_explanation_reader.h"

namespace tarvelo::host {
namespace {

namespace protocol = capture_native::protocol;

// Copies without judging: blank senses go through here and are dropped in makeOverlayExplanation.
OverlayReading overlayReading(const protocol::ExplanationReading& reading) {
    OverlayReading converted{reading.ipaUs, reading.ipaUk, {}};
    for (const protocol::ExplanationSense& sense : reading.senses)
        converted.senses.append({sense.pos, sense.gloss});
    return converted;
}

OverlayOrigin overlayOrigin(const protocol::ExplanationOrigin& origin) {
    OverlayOrigin converted{origin.core, {}};
    for (const protocol::ExplanationOriginStep& step : origin.evolution)
        converted.evolution.append({step.title, step.text});
    return converted;
}

} // namespace

std::optional<OverlayExplanation> makeOverlayExplanation(const QString& summary,
                                                         const std::optional<OverlayOrigin>& origin,
                                                         const QList<OverlayReading>& readings) {
    QList<OverlayReading> kept;
    for (const OverlayReading& reading : readings) {
        OverlayReading keptReading{reading.ipaUs, reading.ipaUk, {}};
        for (const OverlaySense& sense : reading.senses)
            if (!sense.meaning.trimmed().isEmpty())
                keptReading.senses.append(sense);
        if (!keptReading.senses.isEmpty())
            kept.append(keptReading);
    }
    // Past this return each kept reading has at least one sense, which the first() calls below
    // rely on.
    if (kept.isEmpty())
        return std::nullopt;

    OverlayExplanation explanation;
    explanation.pos = kept.first().senses.first().pos;
    explanation.meaning = kept.first().senses.first().meaning;
    // Chips are unique regardless of case and keep the first spelling: "noun", "Verb", "Noun" give
    // "noun" and "Verb".
    QStringList seen;
    for (const OverlayReading& reading : kept)
        for (const OverlaySense& sense : reading.senses)
            if (sense.pos && !sense.pos->isEmpty() && !seen.contains(sense.pos->toLower())) {
                seen.append(sense.pos->toLower());
                explanation.posChips.append(*sense.pos);
            }
    if (origin) {
        OverlayOrigin trimmed{origin->core.trimmed(), {}};
        for (const OverlayEvolutionStep& step : origin->evolution) {
            const OverlayEvolutionStep trimmedStep{step.title.trimmed(), step.text.trimmed()};
            // A step with only a title or only a text stays; one blank in both goes.
            if (!trimmedStep.title.isEmpty() || !trimmedStep.text.isEmpty())
                trimmed.evolution.append(trimmedStep);
        }
        if (trimmed.hasContent())
            explanation.origin = trimmed;
    }
    explanation.summary = summary.trimmed();
    explanation.readings = kept;
    return explanation;
}

ExplanationSlotState readyExplanationState(const protocol::Explanation& sent) {
    QList<OverlayReading> readings;
    for (const protocol::ExplanationReading& reading : sent.readings)
        readings.append(overlayReading(reading));
    const QString summary = sent.summary.value_or(QString());
    std::optional<OverlayOrigin> origin;
    if (sent.origin)
        origin = overlayOrigin(*sent.origin);
    if (std::optional<OverlayExplanation> explanation =
            makeOverlayExplanation(summary, origin, readings))
        return explanation_slot::Ready{*explanation};

    // Reached when no reading kept a sense, so readings holding nothing but blank glosses end here
    // too.
    const std::optional<QString>& meaning = sent.meaning;
    if (!meaning || meaning->isEmpty())
        return explanation_slot::Failed{};
    const std::optional<QString>& pos = sent.pos;
    OverlayExplanation single;
    single.pos = pos;
    single.meaning = *meaning;
    single.summary = summary;
    // The meaning is also wrapped as one reading without pronunciations, so a Ready state has a
    // reading with a sense in both cases.
    single.readings = {OverlayReading{QString(), QString(), {OverlaySense{pos, *meaning}}}};
    if (pos)
        single.posChips = {*pos};
    return explanation_slot::Ready{single};
}

} // namespace tarvelo::host
