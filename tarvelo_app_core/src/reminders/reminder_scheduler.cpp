/*
 * Decides whether the daily reminder is scheduled or cancelled for the latest account and sign-in
 * state. sync() stores its input and lets one pass run at a time; evaluate() does the pass and
 * settle() handles the cases that need no reminder. _lastKey remembers what was last carried out,
 * so an unforced pass with the same key makes no gateway call. The scheduler may be destroyed
 * during an await, so its members are touched afterwards only once a QPointer has been checked.
 */
#include "tarvelo_app_core/src/reminders/reminder_scheduler.h"

#include <QPointer>
#include <QStringList>
#include <exception>

namespace tarvelo::app_core::reminders {

namespace {

// Account keys contain a '|', so neither of these words can equal one.
const QString kSignedOutKey = QStringLiteral("__signed_out__");
const QString kOffKey = QStringLiteral("__off__");

std::optional<int> decimal(const QString& part) {
    if (part.isEmpty())
        return std::nullopt;
    // toInt() alone would also accept a sign, as in "+8".
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow an int, as "99999999999" does; ok is then false.
    const int value = part.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<std::pair<int, int>> parseHhmm(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> hour = decimal(parts[0]);
    const std::optional<int> minute = decimal(parts[1]);
    // No lower bound is needed, as decimal() lets no minus sign through. "7:30" and "07:30" both
    // give {7, 30}; "24:00" gives nothing.
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return std::pair{*hour, *minute};
}

QDateTime nextOccurrence(const QDateTime& now, int hour, int minute) {
    const QDateTime today(now.date(), QTime(hour, minute), now.timeSpec());
    // Strictly later: at exactly 08:00 a reminder for 08:00 moves on by 24 hours.
    if (today > now)
        return today;
    return today.addSecs(24 * 60 * 60);
}

int countReviewableAt(const std::vector<api::Word>& words, const QDateTime& moment) {
    const qint64 ms = moment.toMSecsSinceEpoch();
    int count = 0;
    for (const api::Word& word : words) {
        // A word without fsrs data counts at once; one due exactly at the moment counts too.
        if (!word.deletedAt && (!word.fsrs || word.fsrs->dueAt <= ms))
            ++count;
    }
    return count;
}

QString reminderEnabledBody(const QString& time) {
    return QStringLiteral(u"You’ll get a daily nudge at ") + time +
           QStringLiteral(" when words are ready to review.");
}

ReminderScheduler::ReminderScheduler(RemindersGateway& gateway, WordsProvider words, Clock clock,
                                     QObject* parent)
    : QObject(parent)
    , _gateway(gateway)
    , _words(std::move(words))
    , _clock(std::move(clock)) {}

QCoro::Task<void> ReminderScheduler::sync(std::optional<api::Account> account, bool signedIn,
                                          bool force) {
    _latestAccount = std::move(account);
    _latestSignedIn = signedIn;
    // Only ever raised here, so a later unforced call does not cancel a forced one still waiting.
    if (force)
        _force = true;
    if (_running) {
        // Calls made during a pass share one further pass with the newest values, and their own
        // tasks end now, before it runs.
        _rerun = true;
        co_return;
    }
    QPointer<ReminderScheduler> self(this);
    _running = true;
    do {
        _rerun = false;
        // Cleared before the await, so a force that arrives during this pass is kept for the next.
        const bool forced = std::exchange(_force, false);
        std::exception_ptr failure;
        try {
            co_await evaluate(_latestAccount, forced, _latestSignedIn);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // A pass queued behind a failed one still runs: it has the newer values, and the
        // failed pass recorded nothing, so it tries again what failed.
        if (failure && !_rerun) {
            // Left set, this would make every later sync() queue behind a pass that no longer
            // exists.
            _running = false;
            std::rethrow_exception(failure);
        }
    } while (_rerun);
    _running = false;
}

QCoro::Task<void> ReminderScheduler::settle(const QString& key, bool forced) {
    if (!forced && _lastKey == key)
        co_return;
    QPointer<ReminderScheduler> self(this);
    // If this throws, the old key stays and the next pass cancels again.
    co_await _gateway.cancelReminder();
    if (self)
        _lastKey = key;
}

QCoro::Task<void> ReminderScheduler::evaluate(std::optional<api::Account> account, bool forced,
                                              bool signedIn) {
    if (!signedIn || !account) {
        co_await settle(kSignedOutKey, forced);
        co_return;
    }
    if (!account->reminderEnabled || !account->reminderTime) {
        co_await settle(kOffKey, forced);
        co_return;
    }
    const QString time = *account->reminderTime;
    const std::optional<std::pair<int, int>> hhmm = parseHhmm(time);
    if (!hhmm) {
        co_await settle(kOffKey, forced);
        co_return;
    }
    // For example "42|08:30": another account or another time makes a new key.
    const QString key = account->id + QLatin1Char('|') + time;
    if (!forced && _lastKey == key)
        co_return;
    // Only a switch from off is announced; after a signed-out or empty key the reminder is set
    // without a notice.
    const bool wasOff = _lastKey == kOffKey;

    QPointer<ReminderScheduler> self(this);
    const bool granted = co_await _gateway.requestPermission();
    if (!self)
        co_return;
    if (!granted) {
        // No key, so the next call asks again.
        _lastKey.reset();
        co_await _gateway.cancelReminder();
        co_return;
    }
    if (wasOff) {
        co_await _gateway.showImmediateNotification(reminderEnabledBody(time));
        if (!self)
            co_return;
        // Announced once: should the scheduling fail, the next pass does not announce again.
        _lastKey.reset();
    }

    // Words are counted for the moment of the reminder, not for now: at 22:00, a word due at 07:00
    // counts towards 08:00 tomorrow.
    const QDateTime at = nextOccurrence(_clock(), hhmm->first, hhmm->second);
    std::optional<int> reviewable;
    try {
        const std::vector<api::Word> words = co_await _words();
        reviewable = countReviewableAt(words, at);
    } catch (...) {
        // Without the words, remind anyway.
    }
    if (!self)
        co_return;
    // Only a known zero cancels; an empty optional does not equal 0, so a failed word fetch still
    // schedules. The key is recorded either way, so a change in the words alone needs a forced
    // pass.
    if (reviewable == 0)
        co_await _gateway.cancelReminder();
    else
        co_await _gateway.scheduleDailyReminder(hhmm->first, hhmm->second);
    // Recorded only once the host did it, so a failed call is tried again by the next pass.
    if (self)
        _lastKey = key;
}

} // namespace tarvelo::app_core::reminders
