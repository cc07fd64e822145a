#include "tarvelo/src/capture_flow/overlay_explanation_update.h"

namespace tarvelo {

ReadyExplanation readyExplanation(const ExplanationParts& parts) {
    ReadyExplanation ready;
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
        QVariantList evolution;
        for (const StepParts& step : parts.origin->evolution)
            evolution.append(QVariantMap{{QStringLiteral("title"), step.title},
                                         {QStringLiteral("text"), step.text}});
        ready.origin = QVariantMap{{QStringLiteral("core"), parts.origin->core},
                                   {QStringLiteral("evolution"), evolution}};
    }
    for (const ReadingParts& reading : parts.readings) {
        QVariantList senses;
        for (const SenseParts& sense : reading.senses)
            senses.append(
                QVariantMap{{QStringLiteral("pos"), sense.pos ? QVariant(*sense.pos) : QVariant()},
                            {QStringLiteral("gloss"), sense.gloss}});
        ready.readings.append(QVariantMap{{QStringLiteral("ipaUs"), reading.ipaUs},
                                          {QStringLiteral("ipaUk"), reading.ipaUk},
                                          {QStringLiteral("senses"), senses}});
    }
    return ready;
}

ExplanationParts explanationParts(const api::WordExplanation& explanation) {
    ExplanationParts parts;
    parts.summary = explanation.summary;
    if (explanation.origin && explanation.origin->hasAny()) {
        OriginParts origin{explanation.origin->core, {}};
        for (const api::WordEvolutionStep& step : explanation.origin->evolution)
            origin.evolution.append({step.text, step.title});
        parts.origin = origin;
    }
    for (const api::Reading& reading : explanation.readings) {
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
