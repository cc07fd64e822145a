/*
 * Serves due cards and records ratings, either one at a time or as an offline batch. Both ways of
 * rating go through applyOne, which parses the event and applies it inside the caller's
 * transaction. The single route turns the outcome into an HTTP status, while the batch route lists
 * one result for each event, in the order received.
 */
#include "backend/routes/src/review_routes.h"

#include "backend/review/src/review_cards.h"
#include "backend/routes/src/request_rules.h"

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;

namespace {

constexpr qsizetype kMaxIdLength = 128;

// The event, or none when it is not a valid rating.
std::optional<api::SyncEvent> eventOf(const api::Json& json) {
    try {
        api::SyncEvent event =
            api::SyncEvent::fromJson(api::json_read::requireObject(json, "event"));
        // QString sizes count UTF-16 units: an id of 128 passes, one of 129 makes the whole event
        // invalid.
        if (event.eventId.size() > kMaxIdLength || event.wordId.size() > kMaxIdLength)
            return std::nullopt;
        return event;
    } catch (const api::FormatException&) {
        return std::nullopt;
    }
}

// Builds the refusal for an event that could not be used, echoing its id when there is a readable
// one so the client can match the result to what it sent. The id is cut to 128 units because an
// overlong id is itself a reason to land here.
api::SyncEventResult invalid(const api::Json& json) {
    api::SyncEventResult result;
    // The order of these tests matters: indexing a const JSON object by a key it lacks is
    // undefined, so contains() must come first.
    if (json.is_object() && json.contains("event_id") && json["event_id"].is_string())
        result.eventId =
            QString::fromStdString(json["event_id"].get<std::string>()).left(kMaxIdLength);
    result.status = api::ReviewStatus::invalid;
    return result;
}

// Turns a malformed event or a SchedulingError into an "invalid" result instead of an exception,
// so one such event does not stop the rest of a batch. Other exceptions pass through to the
// caller.
review::review_cards::Applied applyOne(BackendContext& context, storage::Transaction& tx,
                                       const std::string& accountId, const api::Json& json,
                                       std::int64_t now) {
    const auto event = eventOf(json);
    if (!event)
        return {invalid(json)};
    try {
        return review::review_cards::apply(tx, context.scheduler, accountId, *event, now);
    } catch (const scheduling::SchedulingError&) {
        return {invalid(json)};
    }
}

int httpStatusOf(api::ReviewStatus status) {
    switch (status) {
    case api::ReviewStatus::applied:
        return 200;
    case api::ReviewStatus::notFound:
        return 404;
    case api::ReviewStatus::unitDeleted:
        return 410;
    case api::ReviewStatus::idConflict:
        return 409;
    case api::ReviewStatus::invalid:
        return 400;
    case api::ReviewStatus::error:
        break;
    }
    // Reached for "error", and for a value outside the enum.
    return 500;
}

} // namespace

void registerReviewRoutes(http::Router& router, BackendContext& context) {
    router.add("GET", "/review/due", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const std::int64_t now = context.now();
        const auto due = context.database.reading([&](storage::Transaction& tx) {
            return review::review_cards::due(tx, accountId, now);
        });
        return http::jsonReply(due.toJson());
    });
    router.add("POST", "/review", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const api::Json body = bodyObject(r);
        const std::int64_t now = context.now();
        // The body itself is the event here, so a malformed one comes back as status "invalid" and
        // is answered with 400 below.
        const auto applied = context.database.transaction(
            [&](storage::Transaction& tx) { return applyOne(context, tx, accountId, body, now); });
        const api::ReviewStatus status = applied.result.status;
        if (status != api::ReviewStatus::applied)
            return http::errorReply(httpStatusOf(status), api::toWire(status).toStdString());
        api::ReviewOutcome outcome;
        outcome.replay = applied.replay;
        outcome.card = applied.result.card;
        return http::jsonReply(outcome.toJson());
    });
    router.add("POST", "/sync", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const api::Json body = bodyObject(r);
        const auto events = body.find("events");
        if (events == body.end() || !events->is_array())
            throw HttpError(400, "invalid_request", "\"events\" must be a list");
        // Exactly 200 events pass; 201 are refused before the transaction opens.
        if (events->size() > kMaxSyncEvents)
            throw HttpError(413, "too_many_events", "at most 200 events in one sync");
        const std::int64_t now = context.now();
        api::Json results = api::Json::array();
        // The whole batch shares one transaction and one `now`. Events run one after another, so a
        // later rating of the same word is applied after the earlier one.
        context.database.transaction([&](storage::Transaction& tx) {
            for (const api::Json& event : *events)
                results.push_back(applyOne(context, tx, accountId, event, now).result.toJson());
        });
        return http::jsonReply(api::Json{{"results", std::move(results)}});
    });
}

} // namespace tarvelo::backend::routes
