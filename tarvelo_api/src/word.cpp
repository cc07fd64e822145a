#include "tarvelo_api/src/word.h"

namespace tarvelo::api {

using namespace json_read;

WordFsrs WordFsrs::fromJson(const Json& object) {
    WordFsrs fsrs;
    fsrs.stability = requiredReal(object, "stability");
    requiredReal(object, "difficulty");
    fsrs.dueAt = requiredInteger(object, "due_at");
    cardStateFromWire(enumWire(object, "state"));
    requiredReal(object, "reps");
    requiredReal(object, "lapses");
    optionalInteger(object, "last_review_at");
    return fsrs;
}

Word Word::fromJson(const Json& object) {
    Word word;
    word.id = requiredString(object, "id");
    requiredString(object, "user_id");
    word.targetLanguage = requiredString(object, "target_language");
    word.surfaceUnit = requiredString(object, "surface_unit");
    word.normalizedUnit = requiredString(object, "normalized_unit");
    requiredString(object, "target_normalization_version");
    word.isPhrase = flag(object, "is_phrase");
    word.pos = optionalString(object, "pos");
    word.explanationState = explanationStateFromWire(enumWire(object, "explanation_state"));
    optionalString(object, "explanation_cache_key");
    requiredReal(object, "fsrs_epoch");
    word.createdAt = requiredInteger(object, "created_at");
    requiredReal(object, "updated_at");
    word.deletedAt = optionalInteger(object, "deleted_at");
    if (const Json* fsrs = optionalObject(object, "fsrs"))
        word.fsrs = WordFsrs::fromJson(*fsrs);
    return word;
}

QString Word::toString() const {
    return QStringLiteral("Word(") + id + QStringLiteral(", \"") + surfaceUnit +
           QStringLiteral("\" [") + targetLanguage + QStringLiteral("], ") +
           api::toString(explanationState) + QLatin1Char(')');
}

} // namespace tarvelo::api
