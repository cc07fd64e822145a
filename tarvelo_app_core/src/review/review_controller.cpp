/*
 * Runs a review session as coroutines: start() fetches the listing and loads the first card,
 * rate() launches a submission and moves on, and the last card or dispose() begins the finish that
 * flushes refused ratings. The controller can be restarted or destroyed during a co_await, so
 * session loading checks a QPointer and the generation when it resumes. Submissions and the finish
 * hold the shared queue and a client pointer instead, which lets them go on without the
 * controller.
 */
#include "tarvelo_app_core/src/review/review_controller.h"

#include "tarvelo_local_store/src/uuid.h"

#include <QDateTime>
#include <QPointer>

namespace tarvelo::app_core {
namespace {

const QString kSignInToReview = QStringLiteral("Sign in to review your words.");
const QString kLoadOffline = QStringLiteral("Couldn’t load your review — check your connection.");

} // namespace

QString ratingLabel(api::Rating rating) {
    switch (rating) {
    case api::Rating::again:
        return QStringLiteral("Forget");
    case api::Rating::hard:
        return QStringLiteral("Hard");
    case api::Rating::good:
        return QStringLiteral("Good");
    case api::Rating::easy:
        break;
    }
    return QStringLiteral("Easy");
}

ReviewController::ReviewController(api::TarveloApi& api, QString explanationLanguage, Clock clock,
                                   EventIdSource eventIds, QObject* parent)
    : QObject(parent)
    , _api(api)
    , _explanationLanguage(std::move(explanationLanguage))
    , _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , _eventIds(eventIds ? std::move(eventIds) : EventIdSource(local_store::uuidV4))
    , _queue(std::make_shared<OfflineEventQueue>()) {}

ReviewController::~ReviewController() {
    if (!_disposed)
        dispose();
}

std::vector<ReviewController::Card> ReviewController::cards() const {
    return {_cards.begin(), _cards.end()};
}

ReviewController::Card ReviewController::currentCard() const {
    if (_index < 0 || _index >= static_cast<int>(_cards.size()))
        return nullptr;
    return _cards[static_cast<std::size_t>(_index)];
}

std::optional<QString> ReviewController::offlineRatingLabel() const {
    const std::optional<api::SyncEvent> newest = _queue->last();
    if (!newest)
        return std::nullopt;
    return ratingLabel(newest->rating);
}

void ReviewController::notify() {
    if (!_disposed)
        Q_EMIT changed();
}

// _disposed is set before the finish begins, so changes the flush makes to the queue are no longer
// announced.
void ReviewController::dispose() {
    _disposed = true;
    _finishing = finishSession();
    disconnect(this, &ReviewController::changed, nullptr, nullptr);
}

QCoro::Task<void> ReviewController::start() {
    QPointer<ReviewController> self(this);
    // If start() is called again during a request, the number moves from, say, 1 to 2; the older
    // call then finds 1 != 2 and leaves without touching the phase or the cards.
    const quint64 generation = ++_generation;
    _phase = ReviewPhase::loading;
    _error.reset();
    _flipped = false;
    _index = 0;
    _reviewedCount = 0;
    _cards.clear();
    _running.clear();
    notify();

    // Ratings still queued from the ended sign-in are dropped here, so a later flush cannot send
    // them under another token.
    if (!_api.hasToken()) {
        _queue->clear();
        _phase = ReviewPhase::signedOut;
        notify();
        co_return;
    }

    std::optional<api::DueReviews> due;
    std::optional<QString> failure;
    try {
        due = co_await _api.dueReviews();
    } catch (const api::ApiException& e) {
        failure = e.status() == 401 ? kSignInToReview : kLoadOffline;
    } catch (...) {
        failure = kLoadOffline;
    }
    if (!self || generation != _generation)
        co_return;
    if (failure) {
        _phase = ReviewPhase::error;
        _error = failure;
        notify();
        co_return;
    }
    for (const api::DueCard& card : due->dueCards)
        _cards.push_back(std::make_shared<ReviewCardModel>(card));
    for (const api::DueCard& card : due->newCards)
        _cards.push_back(std::make_shared<ReviewCardModel>(card));

    if (_cards.empty()) {
        // Tells a reviewed-up Word Book from an empty one; unknown counts as not empty.
        std::size_t words = 1;
        try {
            const std::vector<api::Word> listed = co_await _api.listWords();
            words = listed.size();
        } catch (...) {
        }
        if (!self || generation != _generation)
            co_return;
        _phase = words != 0 ? ReviewPhase::allCaughtUp : ReviewPhase::nothingCaptured;
        notify();
        co_return;
    }

    // Awaited through both sentence and explanation, so the first card does not appear half
    // loaded.
    co_await loadCard(0, generation);
    if (!self || generation != _generation)
        co_return;
    _phase = ReviewPhase::card;
    notify();
    // Not awaited: the second card loads behind the first. In a session of one card the range
    // check in loadCard() ends this call at once.
    loadCard(1, generation);
}

QCoro::Task<void> ReviewController::loadCard(int i, quint64 generation) {
    if (i < 0 || i >= static_cast<int>(_cards.size()))
        co_return;
    // The shared pointer keeps the card alive when a new start() clears _cards during a request,
    // so the writes below stay valid.
    const MutableCard card = _cards[static_cast<std::size_t>(i)];
    if (card->loadStarted)
        co_return;
    QPointer<ReviewController> self(this);
    // Set before the first request, so a second call for a card that was loaded ahead returns at
    // once.
    card->loadStarted = true;

    std::optional<api::ContextView> context;
    try {
        const std::vector<api::ContextView> contexts = co_await _api.contexts(card->card.wordId);
        context = pickLatestContext(contexts);
    } catch (...) {
        // The card is shown without a sentence.
    }
    card->context = std::move(context);
    card->contextLoaded = true;
    if (!self)
        co_return;
    // A superseded load still fills its own card and goes on to the explanation, but announces
    // nothing.
    if (generation == _generation)
        notify();

    ResolvedMeaning resolved;
    try {
        const api::ExplainResult result =
            co_await _api.explain(card->card.surfaceUnit, card->card.targetLanguage,
                                  _explanationLanguage, card->card.wordId);
        resolved = resolveMeaning(result);
    } catch (...) {
        resolved = {MeaningStatus::unavailable, std::nullopt};
    }
    card->meaningStatus = resolved.status;
    card->explanation = std::move(resolved.explanation);
    if (self && generation == _generation)
        notify();
}

void ReviewController::flip() {
    if (_phase != ReviewPhase::card || !currentCard())
        return;
    _flipped = !_flipped;
    notify();
}

// Moves on without waiting for the backend, so the reviewed count includes ratings that are
// refused later.
void ReviewController::rate(api::Rating rating) {
    const Card current = currentCard();
    if (_phase != ReviewPhase::card || !current || !_flipped)
        return;
    api::SyncEvent event;
    event.wordId = current->card.wordId;
    // Drawn once per rating: a refused event is queued under the same id, by which flush() matches
    // the answers.
    event.eventId = _eventIds();
    event.rating = rating;
    event.clientReviewTs = _clock();
    event.source = QStringLiteral("app");
    ++_reviewedCount;
    // Stored before advance(), because after the last card advance() begins the finish, which
    // takes the submissions it must await from _running.
    _running.push_back(submit(std::move(event)));
    advance();
}

QCoro::Task<void> ReviewController::submit(api::SyncEvent event) {
    // Only these locals are used after the suspension: the controller may be gone.
    QPointer<ReviewController> self(this);
    const std::shared_ptr<OfflineEventQueue> queue = _queue;
    api::TarveloApi* const client = &_api;
    const std::optional<QString> token = client->token();
    bool failed = false;
    try {
        co_await client->submitReview(event);
    } catch (...) {
        failed = true;
    }
    // The queue is flushed under the token held then: a rating of a sign-in that has ended
    // meanwhile is not kept for another account.
    if (!failed || client->token() != token)
        co_return;
    queue->enqueue(std::move(event));
    if (self)
        self->notify();
}

// With three cards, rating the third moves the index from 2 to 3, past the end: currentCard() is
// then null and the phase is done.
void ReviewController::advance() {
    _flipped = false;
    ++_index;
    if (_index < static_cast<int>(_cards.size())) {
        notify();
        loadCard(_index, _generation);
        loadCard(_index + 1, _generation);
        return;
    }
    _phase = ReviewPhase::done;
    notify();
    _finishing = finishSession();
}

QCoro::Task<void> ReviewController::finishSession() {
    // Only these locals are used after the first suspension: the controller may be gone.
    QPointer<ReviewController> self(this);
    const std::shared_ptr<OfflineEventQueue> queue = _queue;
    api::TarveloApi* const client = &_api;
    // Moved out before the first suspension, so the tasks belong to this coroutine and not to a
    // member that may be destroyed.
    std::vector<QCoro::Task<void>> awaited = std::move(_running);
    _running.clear();
    // An earlier finish ends first, so two flushes never send the same ratings.
    if (_finishing)
        awaited.push_back(std::move(*_finishing));
    _finishing.reset();

    // A refused submission queues its event before it completes, so the emptiness check below also
    // sees ratings whose refusal came late.
    for (const QCoro::Task<void>& task : awaited)
        co_await task;
    if (queue->isEmpty())
        co_return;
    const OfflineEventQueue::Send send = [client](std::vector<api::SyncEvent> events) {
        return client->sync(std::move(events));
    };
    co_await queue->flush(send);
    if (self)
        self->notify();
}

} // namespace tarvelo::app_core
