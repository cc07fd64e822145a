/*
 * Translates explanation updates between their structs and the nested maps and lists of the
 * channel. Writing goes from the update down through the origin and the readings to their senses,
 * and reading follows the same path with one helper for each level. Only a non-map or an unknown
 * phase is refused in this code; below that, gaps become absent values, empty texts or shorter
 * lists. The steps of an origin come in two shapes, a map or a single string, and both end up as a
 * title and a text.
 */
#include "capture_native/protocol/explanation_update.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/wire_words.h"

namespace tarvelo::capture_native::protocol {
namespace {

constexpr WireWords<ExplanationPhase, 4> kExplanationPhases{{
    {ExplanationPhase::Loading, "loading"},
    {ExplanationPhase::Ready, "ready"},
    {ExplanationPhase::Failed, "failed"},
    {ExplanationPhase::NotAWord, "not_a_word"},
}};

// Spaces and tabs only; line ends stay until the host puts the explanation together.
bool isSpace(QChar c) {
    // Unicode classes the tab as a control character, not as a space separator, so it needs its
    // own test. The category also covers the no-break space, while a line feed falls in neither.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// QString::trimmed would take line ends off as well, hence this version: " a\n " becomes "a\n".
// For a text of spaces alone the first loop runs start up to end, the second does not run, and the
// result is empty.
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

// Keeps the key in the map with a null value, so that an absent text stays distinct from an empty
// one.
QVariant textOrNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

QVariantMap originMap(const ExplanationOrigin& origin) {
    QVariantList evolution;
    for (const ExplanationOriginStep& step : origin.evolution)
        evolution.append(QVariantMap{{QStringLiteral("title"), step.title},
                                     {QStringLiteral("text"), step.text}});
    return {{QStringLiteral("core"), origin.core}, {QStringLiteral("evolution"), evolution}};
}

QVariantMap readingMap(const ExplanationReading& reading) {
    QVariantList senses;
    for (const ExplanationSense& sense : reading.senses)
        senses.append(QVariantMap{{QStringLiteral("pos"), textOrNull(sense.pos)},
                                  {QStringLiteral("gloss"), sense.gloss}});
    return {{QStringLiteral("ipaUs"), reading.ipaUs},
            {QStringLiteral("ipaUk"), reading.ipaUk},
            {QStringLiteral("senses"), senses}};
}

ExplanationReading readingOf(const QVariant& reading) {
    const ChannelArguments values(reading);
    ExplanationReading parsed{stringOrEmpty(values, QStringLiteral("ipaUs")),
                              stringOrEmpty(values, QStringLiteral("ipaUk")),
                              {}};
    // No list of senses gives a reading without senses. Within a sense a missing pos stays absent,
    // but a missing gloss becomes the empty text.
    for (const QVariant& sense :
         values.mapList(QStringLiteral("senses")).value_or(QVariantList())) {
        const ChannelArguments senseValues(sense);
        parsed.senses.append({senseValues.string(QStringLiteral("pos")),
                              stringOrEmpty(senseValues, QStringLiteral("gloss"))});
    }
    return parsed;
}

ExplanationOrigin originOf(const QVariantMap& origin) {
    ExplanationOrigin parsed{stringOrEmpty(ChannelArguments(origin), QStringLiteral("core")), {}};
    // Taken as a raw list and not through mapList, because the elements may be plain strings as
    // well as maps. A value that is not a list leaves the steps empty. Each element adds one step,
    // even one that fromValue can make nothing of, so the order and number of steps match the
    // list.
    const QVariant evolution = origin.value(QStringLiteral("evolution"));
    if (evolution.typeId() == QMetaType::QVariantList)
        for (const QVariant& element : evolution.toList())
            parsed.evolution.append(ExplanationOriginStep::fromValue(element));
    return parsed;
}

Explanation explanationOf(const ChannelArguments& values) {
    Explanation explanation;
    explanation.pos = values.string(QStringLiteral("pos"));
    explanation.meaning = values.string(QStringLiteral("meaning"));
    explanation.summary = values.string(QStringLiteral("summary"));
    // Without a map under "origin" the field stays unset, which toMap then leaves out; an empty
    // map still gives an origin, with an empty core and no steps.
    if (const std::optional<QVariantMap> origin = values.map(QStringLiteral("origin")))
        explanation.origin = originOf(*origin);
    for (const QVariant& reading :
         values.mapList(QStringLiteral("readings")).value_or(QVariantList()))
        explanation.readings.append(readingOf(reading));
    return explanation;
}

} // namespace

ExplanationOriginStep ExplanationOriginStep::fromValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const ChannelArguments step(value);
        return {trimmedSpaces(stringOrEmpty(step, QStringLiteral("title"))),
                trimmedSpaces(stringOrEmpty(step, QStringLiteral("text")))};
    }
    // A value that is neither a map nor a string becomes the empty text here, finds no separator
    // below and ends as an empty step.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // The em dash is tried on the whole text before the en dash, so "a – b — c" splits into "a –
    // b" and "c". The blanks belong to the separator, which keeps a dash inside a word from
    // splitting it.
    for (const QString& separator : {QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 ")}) {
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            continue;
        const QString title = trimmedSpaces(text.left(at));
        const QString rest = trimmedSpaces(text.mid(at + separator.size()));
        // A split with an empty side is passed over and the next separator gets its turn: " — b –
        // c" has nothing before the em dash, so it splits at the en dash into "— b" and "c". Only
        // the first place of each separator is tried.
        if (!title.isEmpty() && !rest.isEmpty())
            return {title, rest};
    }
    return {QString(), trimmedSpaces(text)};
}

QString explanationPhaseName(ExplanationPhase phase) {
    return wordOf(kExplanationPhases, phase);
}

QVariantMap ExplanationUpdate::toMap() const {
    QVariantMap map{{QStringLiteral("phase"), explanationPhaseName(phase)}};
    if (!problem.isEmpty())
        map.insert(QStringLiteral("problem"), problem);
    if (!explanation)
        return map;
    // At this level an absent text leaves its key out, unlike the pos of a sense, which is written
    // as null.
    if (explanation->pos)
        map.insert(QStringLiteral("pos"), *explanation->pos);
    if (explanation->meaning)
        map.insert(QStringLiteral("meaning"), *explanation->meaning);
    if (explanation->summary)
        map.insert(QStringLiteral("summary"), *explanation->summary);
    if (explanation->origin)
        map.insert(QStringLiteral("origin"), originMap(*explanation->origin));
    QVariantList readings;
    for (const ExplanationReading& reading : explanation->readings)
        readings.append(readingMap(reading));
    // Written even when the list is empty, so a map with an explanation has this key and one
    // without an explanation does not.
    map.insert(QStringLiteral("readings"), readings);
    return map;
}

ExplanationUpdate ExplanationUpdate::fromArguments(const QVariant& arguments) {
    const ChannelArguments values(arguments);
    if (!values.isMap())
        throw ChannelParseError("updateExplanation requires a map");
    const QString phase = stringOrEmpty(values, QStringLiteral("phase"));
    const std::optional<ExplanationPhase> named = valueOf(kExplanationPhases, phase);
    if (!named)
        throw ChannelParseError(
            (QStringLiteral("unknown explanation phase '") + phase + QLatin1Char('\''))
                .toStdString());
    ExplanationUpdate update{*named, std::nullopt, {}};
    // Explanation texts sent with another phase are ignored. A ready message with nothing but its
    // phase still gives an explanation, with its texts absent and no readings.
    if (*named == ExplanationPhase::Ready)
        update.explanation = explanationOf(values);
    if (*named == ExplanationPhase::Failed)
        update.problem = stringOrEmpty(values, QStringLiteral("problem"));
    return update;
}

} // namespace tarvelo::capture_native::protocol
