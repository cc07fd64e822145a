#pragma once

#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/review/offline_event_queue.h"
#include "tarvelo_app_core/src/review/review_card_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::app_core {

// The name a rating goes by: "Forget", "Hard", "Good", "Easy".
QString ratingLabel(api::Rating rating);

// One review session for the signed-in user: the due cards, then the new ones, each with
// its latest sentence and its explanation; flipping and rating the current card. Each
// rating goes to the backend at once; those it does not take wait in an in-memory queue
// that is flushed when the session ends (after the last card, and on dispose()).
//
// Main thread only. Emits changed() synchronously after every visible change, never after
// dispose(). A later start() drops every answer of an earlier one. The client must outlive
// every call the controller started; submissions and the final flush go on after the
// controller is gone, so a rating given is never lost to closing the screen.
class ReviewController : public QObject {
    Q_OBJECT
public:
    using Card = std::shared_ptr<const ReviewCardModel>;
    // Milliseconds since 1970.
    using Clock = std::function<qint64()>;
    using EventIdSource = std::function<QString()>;

    // Without a clock or an id source: the system clock and random version-4 UUIDs.
    ReviewController(api::TarveloApi& api, QString explanationLanguage, Clock clock = {},
                     EventIdSource eventIds = {}, QObject* parent = nullptr);
    // Disposes of the controller when that was not done yet.
    ~ReviewController() override;

    ReviewPhase phase() const { return _phase; }
    // The message of the error phase.
    const std::optional<QString>& error() const { return _error; }
    // Due cards first, then new cards, in the listing's order.
    std::vector<Card> cards() const;
    int index() const { return _index; }
    // The card at the index, none past the end.
    Card currentCard() const;
    bool flipped() const { return _flipped; }
    int reviewedCount() const { return _reviewedCount; }
    // The ratings the backend has not taken yet.
    int pendingSyncCount() const { return static_cast<int>(_queue->length()); }
    // "Forget", "Hard", "Good" or "Easy" for the newest queued rating; none when none waits.
    std::optional<QString> offlineRatingLabel() const;

    // Begins the session again from the listing. Never fails: failures end in the error
    // phase with its message.
    QCoro::Task<void> start();
    QCoro::Task<void> retry() { return start(); }

    // Turns the current card over; only while a card is shown.
    void flip();
    // Rates the flipped current card and moves to the next; nothing happens otherwise.
    void rate(api::Rating rating);

    // Stops notifications and gives the queued ratings one flush attempt.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    using MutableCard = std::shared_ptr<ReviewCardModel>;

    void notify();
    QCoro::Task<void> loadCard(int i, quint64 generation);
    QCoro::Task<void> submit(api::SyncEvent event);
    void advance();
    // Awaits the running submissions (and an earlier finish), then flushes the queue.
    QCoro::Task<void> finishSession();

    api::TarveloApi& _api;
    QString _explanationLanguage;
    Clock _clock;
    EventIdSource _eventIds;
    // Shared with the submissions and the flush, which may outlive the controller.
    std::shared_ptr<OfflineEventQueue> _queue;

    ReviewPhase _phase = ReviewPhase::loading;
    std::optional<QString> _error;
    std::vector<MutableCard> _cards;
    int _index = 0;
    bool _flipped = false;
    int _reviewedCount = 0;
    std::vector<QCoro::Task<void>> _running;
    std::optional<QCoro::Task<void>> _finishing;
    // Moves with every start, so that only the newest session's answers are applied.
    quint64 _generation = 0;
    bool _disposed = false;
};

} // namespace tarvelo::app_core
