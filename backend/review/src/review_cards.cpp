/*
 * Lists the words an account can study and settles ratings against them, working on the words
 * table inside the caller's transaction. Small mappers turn a row into a scheduler card or an API
 * card. Settling a rating maps the word's row to a card, asks the scheduler for the next one,
 * writes it back and logs the event in review_events. That log is how a repeated event id is
 * recognised later, so the card update and the log entry have to be committed together.
 */
#include "backend/review/src/review_cards.h"

#include <algorithm>

namespace tarvelo::backend::review::review_cards {

using storage::Row;
using storage::Transaction;

namespace {

// Both toApi and fromApi search this table, so one added pair serves both directions. A state
// without a pair here maps to review either way.
constexpr std::pair<scheduling::CardState, api::CardState> kStates[] = {
    {scheduling::CardState::isNew, api::CardState::isNew},
    {scheduling::CardState::learning, api::CardState::learning},
    {scheduling::CardState::review, api::CardState::review},
    {scheduling::CardState::relearning, api::CardState::relearning},
};

api::CardState toApi(scheduling::CardState state) {
    for (const auto& [ours, wire] : kStates) {
        if (ours == state)
            return wire;
    }
    return api::CardState::review;
}

scheduling::CardState fromApi(api::CardState state) {
    for (const auto& [ours, wire] : kStates) {
        if (wire == state)
            return ours;
    }
    return scheduling::CardState::review;
}

// Null columns get defaults: stability and difficulty become 0, and a null due_at becomes
// created_at, so a word with no schedule counts as due from its creation. last_review_at stays
// empty instead, and each user of the card picks its own fallback.
scheduling::Card cardOf(const Row& row) {
    scheduling::Card card;
    card.stability = row.optionalReal("stability").value_or(0);
    card.difficulty = row.optionalReal("difficulty").value_or(0);
    card.state = fromApi(api::cardStateFromWire(QString::fromStdString(row.text("card_state"))));
    card.reps = static_cast<int>(row.integer("reps"));
    card.lapses = static_cast<int>(row.integer("lapses"));
    card.step = static_cast<int>(row.integer("learning_step"));
    card.dueAt = row.optionalInteger("due_at").value_or(row.integer("created_at"));
    card.lastReviewAt = row.optionalInteger("last_review_at");
    return card;
}

api::ProjectedCard projected(const scheduling::Card& card) {
    api::ProjectedCard projected;
    projected.stability = card.stability;
    projected.difficulty = card.difficulty;
    projected.dueAt = card.dueAt;
    // A card that was never reviewed is sent with 0 here.
    projected.lastReviewAt = card.lastReviewAt.value_or(0);
    projected.reps = card.reps;
    projected.lapses = card.lapses;
    projected.state = toApi(card.state);
    return projected;
}

api::DueCard dueCardOf(const Row& row) {
    api::DueCard card;
    card.wordId = QString::fromStdString(row.text("id"));
    card.surfaceUnit = QString::fromStdString(row.text("surface_unit"));
    card.targetLanguage = QString::fromStdString(row.text("target_language"));
    card.state = api::cardStateFromWire(QString::fromStdString(row.text("card_state")));
    // Newness follows reps rather than card_state, the same test that splits the two queries in
    // due.
    card.isNew = row.integer("reps") == 0;
    card.dueAt = row.optionalInteger("due_at").value_or(row.integer("created_at"));
    return card;
}

api::SyncEventResult resultOf(const api::SyncEvent& event, api::ReviewStatus status) {
    api::SyncEventResult result;
    result.eventId = event.eventId;
    result.status = status;
    return result;
}

} // namespace

// A rated word with a null due_at is left out, since SQL's comparison with null is not true. The
// id in both orderings breaks ties, so equal times list in a repeatable order.
api::DueReviews due(Transaction& tx, const std::string& accountId, std::int64_t now) {
    api::DueReviews reviews;
    for (const Row& row : tx.query("SELECT * FROM words WHERE account_id = ?"
                                   " AND deleted_at IS NULL AND reps > 0 AND due_at <= ?"
                                   " ORDER BY due_at, id",
                                   {accountId, now}))
        reviews.dueCards.push_back(dueCardOf(row));
    for (const Row& row : tx.query("SELECT * FROM words WHERE account_id = ?"
                                   " AND deleted_at IS NULL AND reps = 0"
                                   " ORDER BY created_at, id",
                                   {accountId}))
        reviews.newCards.push_back(dueCardOf(row));
    // Counts the rated cards only; new cards are not part of this number.
    reviews.dueCount = static_cast<qint64>(reviews.dueCards.size());
    return reviews;
}

Applied apply(Transaction& tx, const scheduling::Scheduler& scheduler, const std::string& accountId,
              const api::SyncEvent& event, std::int64_t now) {
    const std::string wordId = event.wordId.toStdString();
    const std::string eventId = event.eventId.toStdString();
    if (eventId.empty() || wordId.empty())
        return {resultOf(event, api::ReviewStatus::invalid)};
    const auto word =
        tx.single("SELECT * FROM words WHERE account_id = ? AND id = ?", {accountId, wordId});
    const auto seen = tx.single("SELECT word_id FROM review_events"
                                " WHERE account_id = ? AND event_id = ?",
                                {accountId, eventId});
    // Tested before the missing word, so an event id already used for word A and resent for an
    // unknown word B answers idConflict, not notFound.
    if (seen && seen->text("word_id") != wordId)
        return {resultOf(event, api::ReviewStatus::idConflict)};
    if (!word)
        return {resultOf(event, api::ReviewStatus::notFound)};
    // Tested before deletion: resending a rating that was settled while the word still existed
    // answers applied even if the word has been deleted since. The card sent is the current one,
    // which later ratings may have moved on.
    if (seen) {
        api::SyncEventResult result = resultOf(event, api::ReviewStatus::applied);
        result.card = projected(cardOf(*word));
        return {result, true};
    }
    if (word->optionalInteger("deleted_at"))
        return {resultOf(event, api::ReviewStatus::unitDeleted)};

    const scheduling::Card card = cardOf(*word);
    // With a last review at 100 and now at 200, a client time of 50 becomes 100, 150 stays, and
    // 900 becomes 200. If the last review lies ahead of now, say 300, the lower bound drops to 200
    // and the rating counts as made now. The lower bound never exceeds the upper one, which
    // std::clamp requires.
    const std::int64_t earliest = std::min(card.lastReviewAt.value_or(0), now);
    const std::int64_t at =
        std::clamp<std::int64_t>(event.clientReviewTs, earliest, std::max(now, earliest));
    const scheduling::Card next =
        scheduler.next(card, static_cast<scheduling::Rating>(api::ratingValue(event.rating)), at);
    // The id alone selects the row because the lookup above already found it under this account.
    // updated_at takes the server's now, while the review time is the clamped one.
    tx.execute("UPDATE words SET card_state = ?, stability = ?, difficulty = ?, reps = ?,"
               " lapses = ?, learning_step = ?, due_at = ?, last_review_at = ?, updated_at = ?"
               " WHERE id = ?",
               {api::toWire(toApi(next.state)).toStdString(), next.stability, next.difficulty,
                std::int64_t(next.reps), std::int64_t(next.lapses), std::int64_t(next.step),
                next.dueAt, next.lastReviewAt.value_or(at), now, wordId});
    // The log keeps the client's time as sent, not the clamped value used for scheduling. The
    // source is cut to its first 32 UTF-16 units.
    tx.execute("INSERT INTO review_events (account_id, event_id, word_id, rating,"
               " client_review_ts, source, applied_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {accountId, eventId, wordId, std::int64_t(api::ratingValue(event.rating)),
                event.clientReviewTs, event.source.left(32).toStdString(), now});
    api::SyncEventResult result = resultOf(event, api::ReviewStatus::applied);
    result.card = projected(next);
    return {result, false};
}

} // namespace tarvelo::backend::review::review_cards
