/*
 * Converts review cards, ratings and the backend's verdicts between records and JSON. Due cards
 * come in through DueReviews; ratings go out as SyncEvent, and their results come back as
 * SyncEventResult or ReviewOutcome, which share optionalCard for the projected card. Key style is
 * part of the format: SyncEvent uses snake_case such as "word_id", the other records camelCase
 * such as "wordId".
 */
#include "tarvelo_api/src/review.h"

namespace tarvelo::api {

using namespace json_read;

namespace {

// A missing or null card gives nullopt, but a card that is present must be complete: one missing
// number throws and fails the record around it.
std::optional<ProjectedCard> optionalCard(const Json& object) {
    if (const Json* card = optionalObject(object, "card"))
        return ProjectedCard::fromJson(*card);
    return std::nullopt;
}

} // namespace

DueCard DueCard::fromJson(const Json& object) {
    DueCard card;
    card.wordId = requiredString(object, "wordId");
    card.surfaceUnit = requiredString(object, "surfaceUnit");
    card.targetLanguage = requiredString(object, "targetLanguage");
    // enumWire gives nullopt for a missing or non-string state, so such a value goes to
    // cardStateFromWire for a decision instead of throwing like the required fields.
    card.state = cardStateFromWire(enumWire(object, "state"));
    card.dueAt = requiredInteger(object, "dueAt");
    card.isNew = flag(object, "isNew");
    return card;
}

Json DueCard::toJson() const {
    return Json{{"wordId", toUtf8(wordId)},
                {"surfaceUnit", toUtf8(surfaceUnit)},
                {"targetLanguage", toUtf8(targetLanguage)},
                {"state", toUtf8(toWire(state))},
                {"dueAt", dueAt},
                {"isNew", isNew}};
}

QString DueCard::toString() const {
    // The `api::` is needed: inside this method a plain toString finds the member, which takes no
    // argument, and hides the function for card states.
    return QStringLiteral("DueCard(") + wordId + QStringLiteral(", \"") + surfaceUnit +
           QStringLiteral("\", ") + api::toString(state) + QStringLiteral(", new: ") +
           (isNew ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

// The list length is set first and then replaced by "counts"."due" if that is given. With 3 cards
// in "due" and a count of 40, dueCount is 40; without "counts", or with a null count, it stays 3.
// Missing lists read as empty.
DueReviews DueReviews::fromJson(const Json& object) {
    DueReviews reviews;
    reviews.dueCards = listOf<DueCard>(object, "due");
    reviews.newCards = listOf<DueCard>(object, "new");
    reviews.dueCount = static_cast<qint64>(reviews.dueCards.size());
    if (const Json* counts = optionalObject(object, "counts")) {
        if (const auto due = optionalInteger(*counts, "due"))
            reviews.dueCount = *due;
        // Called only for its check: a "new" count that is not a number throws, and the value is
        // dropped because toJson writes the length of newCards.
        optionalInteger(*counts, "new");
    }
    return reviews;
}

Json DueReviews::toJson() const {
    const auto list = [](const std::vector<DueCard>& cards) {
        Json json = Json::array();
        for (const DueCard& card : cards)
            json.push_back(card.toJson());
        return json;
    };
    return Json{{"due", list(dueCards)},
                {"new", list(newCards)},
                {"counts", {{"due", dueCount}, {"new", newCards.size()}}}};
}

// All six numbers are required, so null or a missing key throws. The integer fields drop a
// fraction, while stability and difficulty keep theirs.
ProjectedCard ProjectedCard::fromJson(const Json& object) {
    ProjectedCard card;
    card.stability = requiredReal(object, "stability");
    card.difficulty = requiredReal(object, "difficulty");
    card.dueAt = requiredInteger(object, "dueAt");
    card.lastReviewAt = requiredInteger(object, "lastReviewAt");
    card.reps = requiredInteger(object, "reps");
    card.lapses = requiredInteger(object, "lapses");
    card.state = cardStateFromWire(enumWire(object, "state"));
    return card;
}

Json ProjectedCard::toJson() const {
    return Json{{"stability", stability},
                {"difficulty", difficulty},
                {"dueAt", dueAt},
                {"lastReviewAt", lastReviewAt},
                {"reps", reps},
                {"lapses", lapses},
                {"state", toUtf8(toWire(state))}};
}

Json SyncEvent::toJson() const {
    return Json{{"word_id", toUtf8(wordId)},
                {"event_id", toUtf8(eventId)},
                {"rating", ratingValue(rating)},
                {"client_review_ts", clientReviewTs},
                {"source", toUtf8(source)}};
}

SyncEvent SyncEvent::fromJson(const Json& object) {
    SyncEvent event;
    event.wordId = requiredString(object, "word_id");
    event.eventId = requiredString(object, "event_id");
    // The number is truncated before the lookup, so 3.7 is looked up as 3. A value without a
    // matching rating is refused, not moved to the nearest one.
    const auto rating = ratingFromValue(requiredInteger(object, "rating"));
    if (!rating)
        throw FormatException("\"rating\" is not 1 to 4");
    event.rating = *rating;
    event.clientReviewTs = requiredInteger(object, "client_review_ts");
    event.source = optionalString(object, "source").value_or(QString());
    return event;
}

// Missing "eventId" becomes an empty string and a non-string status goes to reviewStatusFromWire
// as nullopt, so neither throws. A wrongly typed id or a malformed card does.
SyncEventResult SyncEventResult::fromJson(const Json& object) {
    SyncEventResult result;
    result.eventId = optionalString(object, "eventId").value_or(QString());
    result.status = reviewStatusFromWire(enumWire(object, "status"));
    result.card = optionalCard(object);
    return result;
}

Json SyncEventResult::toJson() const {
    Json json{{"eventId", toUtf8(eventId)}, {"status", toUtf8(toWire(status))}};
    if (card)
        json["card"] = card->toJson();
    return json;
}

ReviewOutcome ReviewOutcome::fromJson(const Json& object) {
    ReviewOutcome outcome;
    // A missing "replay" reads as false, and a number counts as true unless it is 0.
    outcome.replay = flag(object, "replay");
    outcome.card = optionalCard(object);
    return outcome;
}

Json ReviewOutcome::toJson() const {
    Json json{{"replay", replay}};
    if (card)
        json["card"] = card->toJson();
    return json;
}

} // namespace tarvelo::api
