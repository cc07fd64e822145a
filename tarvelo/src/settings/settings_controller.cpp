/*
 * Holds the settings state and does its work through callbacks: capture permission, shortcuts, and
 * the account's language and reminder values. An account setter stores the new value, signals
 * changed() and starts a save for its field, whose outcome shows in that field's save status.
 * Saves of one field run one after another, while different fields may save side by side.
 * Coroutines that use the controller after a wait check a QPointer first, because it may be
 * destroyed meanwhile. setAccountEpoch() detaches running saves from the new account's state, and
 * dispose() silences changed().
 */
#include "tarvelo/src/settings/settings_controller.h"

#include "tarvelo/src/settings/shortcut_rules.h"
#include "tarvelo_api/src/errors.h"
#include "tarvelo_app_core/src/detached_task.h"

#include <QPointer>

namespace tarvelo::settings {

SettingsController::SettingsController(Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , _callbacks(std::move(callbacks))
    , _shortcuts(builtInShortcuts()) {}

QCoro::Task<void> SettingsController::refreshPermission() {
    QPointer<SettingsController> self(this);
    _checkingPermission = true;
    notify();
    // Stays Unknown when the question throws, so a failed check is not shown as a refusal.
    CapturePermission answer = CapturePermission::Unknown;
    try {
        auto question = _callbacks.hasScreenRecordingPermission();
        answer = co_await std::move(question) ? CapturePermission::Granted : CapturePermission::Off;
    } catch (...) {
    }
    if (!self)
        co_return;
    _permission = answer;
    _checkingPermission = false;
    notify();
}

QCoro::Task<void> SettingsController::openCaptureSettings() {
    QPointer<SettingsController> self(this);
    try {
        auto opening = _callbacks.openScreenRecordingSettings();
        co_await std::move(opening);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Asks again even when opening the system settings failed, so the shown permission is renewed
    // either way.
    co_await refreshPermission();
}

QCoro::Task<void> SettingsController::refreshShortcuts() {
    QPointer<SettingsController> self(this);
    // Runs alongside the loading and is not awaited: it catches its own failures and signals its
    // own change.
    refreshShortcutRoute();
    _shortcutsLoading = true;
    _shortcutLoadError.reset();
    notify();
    std::optional<QList<TarveloShortcut>> loaded;
    if (_callbacks.loadShortcuts) {
        try {
            auto loading = _callbacks.loadShortcuts();
            loaded = co_await std::move(loading);
        } catch (...) {
            if (self)
                _shortcutLoadError = QStringLiteral("Couldn’t load shortcuts.");
        }
    } else {
        loaded = builtInShortcuts();
    }
    if (!self)
        co_return;
    // After a failed load the built-in shortcuts replace the earlier list, with the load error set
    // beside them.
    _shortcuts = loaded ? mergeShortcuts(*loaded) : builtInShortcuts();
    _shortcutsLoading = false;
    notify();
}

QCoro::Task<void> SettingsController::refreshShortcutRoute() {
    if (!_callbacks.loadShortcutRoute)
        co_return;
    QPointer<SettingsController> self(this);
    std::optional<ShortcutRoute> route;
    try {
        auto loading = _callbacks.loadShortcutRoute();
        route = co_await std::move(loading);
    } catch (...) {
        app_core::logFailureLine(QStringLiteral("asking how the shortcuts reach Tarvelo"),
                                 std::current_exception());
    }
    // A failed question leaves the route empty, and that replaces a route known before. An
    // unchanged route sends no signal.
    if (!self || route == _shortcutRoute)
        co_return;
    _shortcutRoute = route;
    notify();
}

// Looks in the current list, then among the built-in shortcuts. An unknown action gives an entry
// with only the action filled in, so callers need no missing case.
TarveloShortcut SettingsController::shortcutFor(const QString& action) const {
    for (const TarveloShortcut& shortcut : _shortcuts) {
        if (shortcut.action == action)
            return shortcut;
    }
    for (const TarveloShortcut& shortcut : builtInShortcuts()) {
        if (shortcut.action == action)
            return shortcut;
    }
    return TarveloShortcut{action, {}, {}, {}, {}};
}

std::optional<QString> SettingsController::shortcutErrorOf(const QString& action) const {
    const auto found = _shortcutErrors.constFind(action);
    if (found == _shortcutErrors.cend())
        return std::nullopt;
    return *found;
}

// Checks the combination locally before saving: it needs a modifier and must not belong to another
// action. The list keeps the old shortcut until the save succeeds, and the result is either an
// updated entry or an error text for the action.
QCoro::Task<void> SettingsController::setShortcut(QString action, QString key,
                                                  QStringList modifiers) {
    const QString normalizedKey = normalizeShortcutKey(key);
    const QStringList normalizedModifiers = normalizeShortcutModifiers(modifiers);
    _shortcutErrors.remove(action);
    if (normalizedModifiers.isEmpty()) {
        _shortcutErrors.insert(action, QStringLiteral("Use at least one modifier key."));
        notify();
        co_return;
    }
    for (const TarveloShortcut& other : _shortcuts) {
        // The action's own entry is skipped, so saving its present combination again is no
        // conflict. Both sides are normalized, so spelling differences do not hide a clash.
        if (other.action != action && normalizeShortcutKey(other.key) == normalizedKey &&
            sameModifiers(other.modifiers, normalizedModifiers)) {
            _shortcutErrors.insert(action, QStringLiteral("Already used by %1.").arg(other.title));
            notify();
            co_return;
        }
    }

    QPointer<SettingsController> self(this);
    _savingShortcuts.insert(action);
    notify();
    std::optional<TarveloShortcut> saved;
    std::exception_ptr failure;
    if (_callbacks.saveShortcut) {
        try {
            auto saving = _callbacks.saveShortcut(action, normalizedKey, normalizedModifiers);
            saved = co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        // Without a save callback the change lives in this controller alone, under the title
        // already known.
        saved =
            TarveloShortcut{action, shortcutFor(action).title, normalizedKey, normalizedModifiers,
                            shortcutDisplay(normalizedKey, normalizedModifiers)};
    }
    if (!self)
        co_return;
    if (saved) {
        for (TarveloShortcut& entry : _shortcuts) {
            if (entry.action == saved->action)
                entry = *saved;
        }
        _shortcutErrors.remove(action);
    } else {
        _shortcutErrors.insert(action, shortcutErrorMessage(failure, _shortcutRoute));
    }
    _savingShortcuts.remove(action);
    notify();
}

void SettingsController::setExplanationLanguage(const QString& code) {
    if (_explanation == code)
        return;
    _explanation = code;
    notify();
    scheduleSave(SettingField::Explanation);
}

void SettingsController::setExplanationFollowsLearning() {
    // The marker shares the field with real language codes; changesFor() turns it into a flag
    // before anything is sent.
    setExplanationLanguage(QString::fromUtf16(kFollowLearning));
}

void SettingsController::setLearningLanguage(const QString& code) {
    if (_learning == code)
        return;
    _learning = code;
    notify();
    scheduleSave(SettingField::Learning);
}

void SettingsController::setRemindersOn(bool on) {
    if (_remindersOn == on)
        return;
    _remindersOn = on;
    notify();
    scheduleSave(SettingField::ReminderEnabled);
}

void SettingsController::setReminderTime(const QString& time) {
    if (_reminderTime == time)
        return;
    _reminderTime = time;
    notify();
    scheduleSave(SettingField::ReminderTime);
}

std::optional<SaveStatus> SettingsController::saveStatusOf(SettingField field) const {
    const auto found = _saveStatuses.constFind(field);
    if (found == _saveStatuses.cend())
        return std::nullopt;
    return *found;
}

bool SettingsController::anyUnsaved(const QList<SettingField>& fields) const {
    for (SettingField field : fields) {
        const auto status = saveStatusOf(field);
        // Saving does not count as unsaved here, and neither does a field without a status, which
        // is what a successful save leaves.
        if (status == SaveStatus::Queued || status == SaveStatus::Failed)
            return true;
    }
    return false;
}

// Resends the failed fields first, then the queued ones, each group in the order given. Other
// fields are left alone.
void SettingsController::retryUnsaved(const QList<SettingField>& fields) {
    QList<SettingField> failed;
    QList<SettingField> queued;
    for (SettingField field : fields) {
        const auto status = saveStatusOf(field);
        if (status == SaveStatus::Failed)
            failed << field;
        else if (status == SaveStatus::Queued)
            queued << field;
    }
    for (SettingField field : failed + queued)
        scheduleSave(field);
}

void SettingsController::setAccountEpoch(int epoch) {
    if (epoch == _accountEpoch)
        return;
    _accountEpoch = epoch;
    // The generation only grows, so a save begun under epoch 1 stays recognisable as old even if
    // the epoch goes to 2 and back to 1.
    ++_accountGeneration;
    _remindersOn.reset();
    _reminderTime.reset();
    _explanation.reset();
    _learning.reset();
    _saveStatuses.clear();
    // Forgetting the running saves lets the new account save the same field at once, without
    // waiting for the old reply.
    _savesInFlight.clear();
    _savesToRerun.clear();
    notify();
}

void SettingsController::dispose() {
    _disposed = true;
}

// Keeps one save per field. Changes made during a save leave a single mark: going to "de", then
// "fr" and "it" while "de" is being saved, sends "de" and "it".
void SettingsController::scheduleSave(SettingField field) {
    if (_savesInFlight.contains(field)) {
        _savesToRerun.insert(field);
        return;
    }
    runSave(field);
}

// Started without being awaited: it ends without an exception and touches nothing once
// the controller is gone or the account changed.
QCoro::Task<void> SettingsController::runSave(SettingField field) {
    QPointer<SettingsController> self(this);
    const int generation = _accountGeneration;
    // Marked before notify(), so a setter called from a changed() slot requests a rerun and does
    // not start a second save of the field.
    _savesInFlight.insert(field);
    _savesToRerun.erase(field);
    _saveStatuses.insert(field, SaveStatus::Saving);
    notify();

    std::optional<SaveStatus> outcome;
    try {
        auto saving = _callbacks.saveAccount(changesFor(field));
        co_await std::move(saving);
    } catch (const api::ApiException&) {
        // An ApiException gives Failed, any other exception Queued. Neither is resent from here;
        // that takes retryUnsaved() or a new value.
        outcome = SaveStatus::Failed;
    } catch (...) {
        outcome = SaveStatus::Queued;
    }
    // A reply for an earlier account must stop here, or it would erase the in-flight mark of the
    // new account's save.
    if (!self || generation != _accountGeneration)
        co_return;
    if (!_disposed) {
        if (outcome)
            _saveStatuses.insert(field, *outcome);
        else
            _saveStatuses.remove(field);
    }
    _savesInFlight.erase(field);
    if (_disposed)
        co_return;
    notify();
    // Erased after notify(): if a changed() slot has already started a new save, that save took
    // the mark and none is started twice. The rerun reads the value as it is now.
    if (_savesToRerun.erase(field) > 0)
        runSave(field);
}

// Fills in the one field being saved, so saves running side by side do not carry each other's
// values.
api::TarveloApi::AccountChanges SettingsController::changesFor(SettingField field) const {
    api::TarveloApi::AccountChanges changes;
    switch (field) {
    case SettingField::Explanation:
        if (_explanation == QString::fromUtf16(kFollowLearning))
            changes.explanationFollowsLearning = true;
        else
            changes.explanationLanguage = _explanation;
        break;
    case SettingField::Learning:
        changes.learningLanguage = _learning;
        break;
    case SettingField::ReminderEnabled:
        changes.reminderEnabled = _remindersOn;
        break;
    case SettingField::ReminderTime:
        changes.reminderTime = _reminderTime;
        break;
    }
    return changes;
}

void SettingsController::notify() {
    if (!_disposed)
        Q_EMIT changed();
}

} // namespace tarvelo::settings
