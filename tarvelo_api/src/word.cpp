/*
 * Converts saved words and their scheduling state between the backend's snake_case JSON and the
 * client's structs. Reading takes one key at a time through the json_read helpers, and a missing
 * required key or a wrongly typed value rejects the record as a whole. Word passes its nested
 * "fsrs" object on to WordFsrs, so a fault in there fails the word too. Writing uses the same
 * keys, with null for unset optionals.
 */
#include "tarvelo_api/src/word.h"

namespace tarvelo::api {

using namespace json_read;

WordFsrs WordFsrs::fromJson(const Json& object) {
    WordFsrs fsrs;
    fsrs.stability = requiredReal(object, "stability");
    fsrs.difficulty = requiredReal(object, "difficulty");
    fsrs.dueAt = requiredInteger(object, "due_at");
    fsrs.state = cardStateFromWire(enumWire(object, "state"));
    fsrs.reps = requiredInteger(object, "reps");
    fsrs.lapses = requiredInteger(object, "lapses");
    fsrs.lastReviewAt = optionalInteger(object, "last_review_at");
    return fsrs;
}

Json WordFsrs::toJson() const {
    return Json{{"stability", stability},
                {"difficulty", difficulty},
                {"due_at", dueAt},
                {"state", toUtf8(toWire(state))},
                {"reps", reps},
                {"lapses", lapses},
                {"last_review_at", orNull(lastReviewAt)}};
}

Word Word::fromJson(const Json& object) {
    Word word;
    word.id = requiredString(object, "id");
    word.userId = requiredString(object, "user_id");
    word.targetLanguage = requiredString(object, "target_language");
    word.surfaceUnit = requiredString(object, "surface_unit");
    word.normalizedUnit = requiredString(object, "normalized_unit");
    word.targetNormalizationVersion = requiredString(object, "target_normalization_version");
    // Read leniently: 1 gives true, while the string "0" or a missing key gives false.
    word.isPhrase = flag(object, "is_phrase");
    word.pos = optionalString(object, "pos");
    // An unknown, missing or non-string state falls back to pending and does not fail the word.
    word.explanationState = explanationStateFromWire(enumWire(object, "explanation_state"));
    word.explanationCacheKey = optionalString(object, "explanation_cache_key");
    word.fsrsEpoch = requiredInteger(object, "fsrs_epoch");
    // A fraction is cut off, not rounded: 1700000000123.9 becomes 1700000000123.
    word.createdAt = requiredInteger(object, "created_at");
    word.updatedAt = requiredInteger(object, "updated_at");
    word.deletedAt = optionalInteger(object, "deleted_at");
    // A missing "fsrs" leaves the optional empty, but an object that is present must be complete.
    if (const Json* fsrs = optionalObject(object, "fsrs"))
        word.fsrs = WordFsrs::fromJson(*fsrs);
    return word;
}

Json Word::toJson() const {
    return Json{{"id", toUtf8(id)},
                {"user_id", toUtf8(userId)},
                {"target_language", toUtf8(targetLanguage)},
                {"surface_unit", toUtf8(surfaceUnit)},
                {"normalized_unit", toUtf8(normalizedUnit)},
                {"target_normalization_version", toUtf8(targetNormalizationVersion)},
                {"is_phrase", isPhrase},
                {"pos", orNull(pos)},
                {"explanation_state", toUtf8(toWire(explanationState))},
                {"explanation_cache_key", orNull(explanationCacheKey)},
                {"fsrs_epoch", fsrsEpoch},
                {"created_at", createdAt},
                {"updated_at", updatedAt},
                {"deleted_at", orNull(deletedAt)},
                {"fsrs", fsrs ? fsrs->toJson() : Json(nullptr)}};
}

QString Word::toString() const {
    // The api:: prefix on the state's toString is needed: inside this member the plain name finds
    // Word::toString, which takes no argument.
    return QStringLiteral("Word(") + id + QStringLiteral(", \"") + surfaceUnit +
           QStringLiteral("\" [") + targetLanguage + QStringLiteral("], ") +
           api::toString(explanationState) + QLatin1Char(')');
}

} // namespace tarvelo::api
