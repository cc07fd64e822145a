/*
 * Turns a word's explanation into the form the overlay shows, in two steps. Either
 * explanationParts overload first copies the backend's or the local store's answer into
 * ExplanationParts, and readyExplanation then builds the protocol message from those parts, so
 * both sources go through the same display rules. No state is kept between calls, and lists stay
 * in source order throughout.
 */
#include "tarvelo/src/capture_flow/overlay_explanation_update.h"

namespace tarvelo {

capture_native::protocol::Explanation readyExplanation(const ExplanationParts& parts) {
    capture_native::protocol::Explanation ready;
    // The headline skips readings without senses, but the last loop still lists them: given one
    // reading with no senses and then a noun, pos and meaning come from the second while both are
    // shown.
    for (const ReadingParts& reading : parts.readings) {
        if (reading.senses.isEmpty())
            continue;
        ready.pos = reading.senses.first().pos;
        ready.meaning = reading.senses.first().gloss;
        break;
    }
    if (!parts.summary.isEmpty())
        ready.summary = parts.summary;
    if (parts.origin) {
        capture_native::protocol::ExplanationOrigin origin{parts.origin->core, {}};
        for (const StepParts& step : parts.origin->evolution)
            origin.evolution.append({step.title, step.text});
        ready.origin = origin;
    }
    for (const ReadingParts& reading : parts.readings) {
        capture_native::protocol::ExplanationReading shown{reading.ipaUs, reading.ipaUk, {}};
        for (const SenseParts& sense : reading.senses)
            shown.senses.append({sense.pos, sense.gloss});
        ready.readings.append(shown);
    }
    return ready;
}

ExplanationParts explanationParts(const api::WordExplanation& explanation) {
    ExplanationParts parts;
    parts.summary = explanation.summary;
    // hasAny drops an origin that is present but holds nothing, which would otherwise reach the
    // overlay as a set origin.
    if (explanation.origin && explanation.origin->hasAny()) {
        OriginParts origin{explanation.origin->core, {}};
        for (const api::WordEvolutionStep& step : explanation.origin->evolution)
            origin.evolution.append({step.text, step.title});
        parts.origin = origin;
    }
    for (const api::Reading& reading : explanation.readings) {
        // These braces go by position, UK before US and gloss before pos. The protocol types
        // filled in readyExplanation take the opposite order, so copying a line from one to the
        // other would swap values.
        ReadingParts converted{reading.ipaUk, reading.ipaUs, {}};
        for (const api::WordSense& sense : reading.senses)
            converted.senses.append({sense.gloss, sense.pos});
        parts.readings.append(converted);
    }
    return parts;
}

ExplanationParts explanationParts(const local_store::LocalExplanation& cached) {
    ExplanationParts parts;
    parts.summary = cached.summary;
    if (cached.origin) {
        OriginParts origin{cached.origin->core, {}};
        for (const local_store::LocalEvolutionStep& step : cached.origin->evolution)
            origin.evolution.append({step.text, step.title});
        parts.origin = origin;
    }
    for (const local_store::LocalReading& reading : cached.readings) {
        ReadingParts converted{reading.ipaUk, reading.ipaUs, {}};
        for (const local_store::LocalSense& sense : reading.senses)
            converted.senses.append({sense.gloss, sense.pos});
        parts.readings.append(converted);
    }
    return parts;
}

} // namespace tarvelo
