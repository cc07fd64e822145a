#pragma once

#include "tarvelo_api/src/account.h"
#include "tarvelo_api/src/word.h"
#include "tarvelo_app_core/src/reminders/reminders_gateway.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo::app_core::reminders {

// "HH:MM" as (hour, minute): exactly two base-10 parts, one digit allowed, hour 0–23,
// minute 0–59; none for anything else.
std::optional<std::pair<int, int>> parseHhmm(const QString& text);

// Today's hour:minute:00 in local time when that is strictly after `now`, else 24 hours
// (a fixed duration) later.
QDateTime nextOccurrence(const QDateTime& now, int hour, int minute);

// Words not deleted that have no schedule yet or are due at or before `moment`.
int countReviewableAt(const std::vector<api::Word>& words, const QDateTime& moment);

QString reminderEnabledBody(const QString& time);

// Keeps the host's daily review reminder in line with the signed-in account's reminder
// settings. Main thread. Passes are serialised: calls made while one runs are folded into
// one further pass with the newest values. A pass acts only when its situation changed
// since the last pass whose host calls succeeded, or when forced.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    using WordsProvider = std::function<QCoro::Task<std::vector<api::Word>>()>;
    using Clock = std::function<QDateTime()>;

    // The gateway outlives the scheduler; `clock` gives the local now.
    ReminderScheduler(RemindersGateway& gateway, WordsProvider words, Clock clock,
                      QObject* parent = nullptr);

    // Completes when the passes it started or joined are done. A failed plug-in call ends
    // its pass and records nothing, so the next call tries again; the further pass of calls
    // that came meanwhile still runs. The call that ran the passes fails with the last
    // pass's failure; the scheduler stays usable.
    QCoro::Task<void> sync(std::optional<api::Account> account, bool signedIn, bool force = false);

private:
    QCoro::Task<void> evaluate(std::optional<api::Account> account, bool forced, bool signedIn);
    // Stores `key` and cancels, unless nothing changed.
    QCoro::Task<void> settle(const QString& key, bool forced);

    RemindersGateway& _gateway;
    WordsProvider _words;
    Clock _clock;
    std::optional<QString> _lastKey;
    bool _running = false;
    bool _rerun = false;
    bool _force = false;
    std::optional<api::Account> _latestAccount;
    bool _latestSignedIn = false;
};

} // namespace tarvelo::app_core::reminders
