/*
 * Keeps explanations in word_explanations, one row per target language, key and explanation
 * language. Writing and reading both derive the key with _dedupKey, so spellings that map to one
 * key share a row. Writing drops senses without a gloss before encoding; reading decodes, checks
 * for a gloss again and answers none when the stored readings cannot be used.
 */
#include "tarvelo_local_store/src/explanation_codec.h"
#include "tarvelo_local_store/src/local_store.h"
#include "tarvelo_local_store/src/sqlite_error.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <algorithm>
#include <sqlite3.h>

namespace tarvelo::local_store {

namespace {

// Checks on reading what putExplanation ensures on writing: readings that decode but hold no gloss
// still count as a miss.
bool hasGloss(const QList<LocalReading>& readings) {
    return std::any_of(readings.begin(), readings.end(), [](const LocalReading& reading) {
        return std::any_of(
            reading.senses.begin(), reading.senses.end(),
            [](const LocalSense& sense) { return !text_rules::isBlank(sense.gloss); });
    });
}

} // namespace

void LocalStore::putExplanation(const QString& explanationLanguage, std::int64_t cachedAt,
                                const std::optional<LocalOrigin>& origin,
                                const QList<LocalReading>& readings, const QString& summary,
                                const QString& surfaceUnit, const QString& targetLanguage) {
    // Fetched before the key is looked at, so a closed store throws even for a unit whose key is
    // empty.
    sqlite::Database& database = db();
    const QString key = _dedupKey(surfaceUnit, targetLanguage);
    QList<LocalReading> kept;
    for (const LocalReading& reading : readings) {
        // Starts without senses and takes only the glossed ones: of two senses with the glosses
        // "cat" and " ", the first is kept. If both were blank, the whole reading would be left
        // out below.
        LocalReading glossed{reading.ipaUs, reading.ipaUk, {}};
        for (const LocalSense& sense : reading.senses) {
            if (!text_rules::isBlank(sense.gloss))
                glossed.senses.append(sense);
        }
        if (!glossed.senses.isEmpty())
            kept.append(std::move(glossed));
    }
    // Returning here leaves an earlier row for the unit as it was; input with nothing to keep does
    // not erase it.
    if (key.isEmpty() || kept.isEmpty())
        return;
    // OR REPLACE acts only on a uniqueness conflict, so the table must stay unique over both
    // languages and the key, or a second save would add a row.
    database
        .prepare("INSERT OR REPLACE INTO word_explanations (target_language, normalized_unit,"
                 " explanation_language, summary, origin, readings, cached_at)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(targetLanguage, key, explanationLanguage, summary, encodeOrigin(origin),
                 encodeReadings(kept), cachedAt)
        .run();
}

std::optional<LocalExplanation> LocalStore::getExplanation(const QString& explanationLanguage,
                                                           const QString& surfaceUnit,
                                                           const QString& targetLanguage) {
    sqlite::Database& database = db();
    const QString key = _dedupKey(surfaceUnit, targetLanguage);
    if (key.isEmpty())
        return std::nullopt;
    sqlite::Statement select = database.prepare(
        "SELECT summary, origin, readings FROM word_explanations"
        " WHERE target_language = ? AND normalized_unit = ? AND explanation_language = ? LIMIT 1");
    select.bindAll(targetLanguage, key, explanationLanguage);
    if (!select.step())
        return std::nullopt;

    std::optional<QString> summary;
    std::optional<QString> origin;
    std::optional<QString> readingsText;
    try {
        summary = select.optionalText("summary");
        origin = select.optionalText("origin");
        readingsText = select.optionalText("readings");
    } catch (const sqlite::Error& error) {
        // A stored value of another kind (a blob) is bad data, not a database failure.
        if (error.code() != SQLITE_MISMATCH)
            throw;
        return std::nullopt;
    }
    std::optional<QList<LocalReading>> readings =
        readingsText ? decodeReadings(*readingsText) : std::nullopt;
    // Covers a NULL column, text that does not decode and readings without any gloss.
    if (!readings || !hasGloss(*readings))
        return std::nullopt;
    return LocalExplanation{summary.value_or(QString()), decodeOrigin(origin.value_or(QString())),
                            std::move(*readings)};
}

} // namespace tarvelo::local_store
