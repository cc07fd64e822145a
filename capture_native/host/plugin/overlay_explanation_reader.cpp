#include "capture_native/host/plugin/overlay_explanation_reader.h"

#include "capture_native/host/plugin/channel_arguments.h"

namespace tarvelo::host {
namespace {

// Spaces and tabs only; line ends stay until the explanation is put together.
bool isSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedSpaces(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString stringOrEmpty(const ChannelArguments& values, const QString& key) {
    return values.string(key).value_or(QString());
}

} // namespace

OverlayReading parseOverlayReading(const QVariantMap& reading) {
    const ChannelArguments values(reading);
    OverlayReading parsed{stringOrEmpty(values, QStringLiteral("ipaUs")),
                          stringOrEmpty(values, QStringLiteral("ipaUk")),
                          {}};
    for (const QVariant& sense :
         values.mapList(QStringLiteral("senses")).value_or(QVariantList())) {
        const ChannelArguments senseValues(sense);
        parsed.senses.append({senseValues.string(QStringLiteral("pos")),
                              stringOrEmpty(senseValues, QStringLiteral("gloss"))});
    }
    return parsed;
}

OverlayOrigin parseOverlayOrigin(const QVariantMap& origin) {
    OverlayOrigin parsed{stringOrEmpty(ChannelArguments(origin), QStringLiteral("core")), {}};
    const QVariant evolution = origin.value(QStringLiteral("evolution"));
    if (evolution.typeId() == QMetaType::QVariantList)
        for (const QVariant& element : evolution.toList())
            parsed.evolution.append(parseEvolutionStep(element));
    return parsed;
}

OverlayEvolutionStep parseEvolutionStep(const QVariant& element) {
    if (element.typeId() == QMetaType::QVariantMap) {
        const ChannelArguments step(element);
        return {trimmedSpaces(stringOrEmpty(step, QStringLiteral("title"))),
                trimmedSpaces(stringOrEmpty(step, QStringLiteral("text")))};
    }
    const QString text = element.typeId() == QMetaType::QString ? element.toString() : QString();
    for (const QString& separator : {QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 ")}) {
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            continue;
        const QString title = trimmedSpaces(text.left(at));
        const QString rest = trimmedSpaces(text.mid(at + separator.size()));
        if (!title.isEmpty() && !rest.isEmpty())
            return {title, rest};
    }
    return {QString(), trimmedSpaces(text)};
}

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
    if (kept.isEmpty())
        return std::nullopt;

    OverlayExplanation explanation;
    explanation.pos = kept.first().senses.first().pos;
    explanation.meaning = kept.first().senses.first().meaning;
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

ExplanationSlotState readyExplanationState(const QVariantMap& arguments) {
    const ChannelArguments values(arguments);
    QList<OverlayReading> readings;
    for (const QVariant& reading :
         values.mapList(QStringLiteral("readings")).value_or(QVariantList()))
        readings.append(parseOverlayReading(reading.toMap()));
    const QString summary = stringOrEmpty(values, QStringLiteral("summary"));
    std::optional<OverlayOrigin> origin;
    if (const std::optional<QVariantMap> originMap = values.map(QStringLiteral("origin")))
        origin = parseOverlayOrigin(*originMap);
    if (std::optional<OverlayExplanation> explanation =
            makeOverlayExplanation(summary, origin, readings))
        return explanation_slot::Ready{*explanation};

    const std::optional<QString> meaning = values.string(QStringLiteral("meaning"));
    if (!meaning || meaning->isEmpty())
        return explanation_slot::Failed{};
    const std::optional<QString> pos = values.string(QStringLiteral("pos"));
    OverlayExplanation single;
    single.pos = pos;
    single.meaning = *meaning;
    single.summary = summary;
    single.readings = {OverlayReading{QString(), QString(), {OverlaySense{pos, *meaning}}}};
    if (pos)
        single.posChips = {*pos};
    return explanation_slot::Ready{single};
}

} // namespace tarvelo::host
