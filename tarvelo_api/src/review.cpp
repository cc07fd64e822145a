#include "tarvelo_api/src/review.h"

namespace tarvelo::api {

using namespace json_read;

DueCard DueCard::fromJson(const Json& object) {
    DueCard card;
    card.wordId = requiredString(object, "wordId");
    card.surfaceUnit = requiredString(object, "surfaceUnit");
    card.targetLanguage = requiredString(object, "targetLanguage");
    card.state = cardStateFromWire(enumWire(object, "state"));
    requiredReal(object, "dueAt");
    card.isNew = flag(object, "isNew");
    return card;
}

QString DueCard::toString() const {
    return QStringLiteral("DueCard(") + wordId + QStringLiteral(", \"") + surfaceUnit +
           QStringLiteral("\", ") + api::toString(state) + QStringLiteral(", new: ") +
           (isNew ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

DueReviews DueReviews::fromJson(const Json& object) {
    DueReviews reviews;
    reviews.dueCards = listOf<DueCard>(object, "due");
    reviews.newCards = listOf<DueCard>(object, "new");
    reviews.dueCount = static_cast<qint64>(reviews.dueCards.size());
    if (const Json* counts = optionalObject(object, "counts")) {
        if (const auto due = optionalInteger(*counts, "due"))
            reviews.dueCount = *due;
        optionalInteger(*counts, "new");
    }
    return reviews;
}

void ProjectedCard::check(const Json& object) {
    for (const char* key : {"stability", "difficulty", "dueAt", "lastReviewAt", "reps", "lapses"})
        requiredReal(object, key);
    cardStateFromWire(enumWire(object, "state"));
}

Json SyncEvent::toJson() const {
    return Json{{"word_id", toUtf8(wordId)},
                {"event_id", toUtf8(eventId)},
                {"rating", ratingValue(rating)},
                {"client_review_ts", clientReviewTs},
                {"source", toUtf8(source)}};
}

SyncEventResult SyncEventResult::fromJson(const Json& object) {
    SyncEventResult result;
    result.eventId = optionalString(object, "eventId").value_or(QString());
    result.status = reviewStatusFromWire(enumWire(object, "status"));
    if (const Json* card = optionalObject(object, "card"))
        ProjectedCard::check(*card);
    return result;
}

ReviewOutcome ReviewOutcome::fromJson(const Json& object) {
    ReviewOutcome outcome;
    outcome.replay = flag(object, "replay");
    if (const Json* card = optionalObject(object, "card"))
        ProjectedCard::check(*card);
    return outcome;
}

} // namespace tarvelo::api
