#pragma once

#include "capture_native/protocol/shortcut_route.h"
#include "capture_native/ui/tarvelo_shortcut.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/prefs/setting_field.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <set>

namespace tarvelo::settings {

using app_core::SaveStatus;
using app_core::SettingField;
using capture_native::TarveloShortcut;
using capture_native::protocol::ShortcutRoute;

enum class CapturePermission { Unknown, Granted, Off };

// The explanation choice that follows the learning language.
inline constexpr char16_t kFollowLearning[] = u"__follow_learning__";

// What one open settings screen holds beyond the shared controllers: the capture permission
// as last asked, the three global shortcuts with their save state, and the account settings
// changed on this screen, each saved on its own with a status. It reaches the host and the
// backend only through the callbacks it is given. Main thread only; lives as long as its
// screen.
//
// changed() is emitted on the turn the state changed, never after dispose().
class SettingsController : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<QCoro::Task<bool>()> hasScreenRecordingPermission;
        std::function<QCoro::Task<void>()> openScreenRecordingSettings;
        // Sends one account update carrying exactly the one change given. An ApiException
        // means the backend refused it; any other failure that it never arrived.
        std::function<QCoro::Task<void>(api::TarveloApi::AccountChanges)> saveAccount;
        // Without it the built-in shortcuts are shown.
        std::function<QCoro::Task<QList<TarveloShortcut>>()> loadShortcuts = {};
        // Stores and registers a shortcut on the host; without it changes stay on this
        // screen.
        std::function<QCoro::Task<TarveloShortcut>(QString action, QString key,
                                                   QStringList modifiers)>
            saveShortcut = {};
        // How the shortcuts reach the host; without it the route stays unknown.
        std::function<QCoro::Task<ShortcutRoute>()> loadShortcutRoute = {};
    };

    explicit SettingsController(Callbacks callbacks, QObject* parent = nullptr);

    CapturePermission permission() const { return _permission; }
    bool checkingPermission() const { return _checkingPermission; }
    bool shortcutsLoading() const { return _shortcutsLoading; }
    const std::optional<QString>& shortcutLoadError() const { return _shortcutLoadError; }
    const QList<TarveloShortcut>& shortcuts() const { return _shortcuts; }
    // None until the host has answered, and after it failed to.
    std::optional<ShortcutRoute> shortcutRoute() const { return _shortcutRoute; }
    const std::optional<bool>& remindersOnOverride() const { return _remindersOn; }
    const std::optional<QString>& reminderTimeOverride() const { return _reminderTime; }
    // kFollowLearning when the explanation follows the learning language.
    const std::optional<QString>& explanationOverride() const { return _explanation; }
    const std::optional<QString>& learningOverride() const { return _learning; }
    bool disposed() const { return _disposed; }

    // These never throw.
    QCoro::Task<void> refreshPermission();
    // Opens the system's capture settings (a failure is ignored), then asks again.
    QCoro::Task<void> openCaptureSettings();
    // Also asks the host for the shortcuts' route; a failure leaves it unknown.
    QCoro::Task<void> refreshShortcuts();

    // The current shortcut of `action`, else its built-in.
    TarveloShortcut shortcutFor(const QString& action) const;
    bool shortcutSaving(const QString& action) const { return _savingShortcuts.contains(action); }
    std::optional<QString> shortcutErrorOf(const QString& action) const;
    // Checks the combination against the rules and the other shortcuts, then saves it.
    // Never throws; a refusal becomes the action's error text.
    QCoro::Task<void> setShortcut(QString action, QString key, QStringList modifiers);

    // Each setter changes nothing when the value equals the override already set; otherwise
    // it keeps the value, notifies and saves that field (once more after the update in
    // flight, when there is one).
    void setExplanationLanguage(const QString& code);
    void setExplanationFollowsLearning();
    void setLearningLanguage(const QString& code);
    void setRemindersOn(bool on);
    void setReminderTime(const QString& time);

    std::optional<SaveStatus> saveStatusOf(SettingField field) const;
    bool anyUnsaved(const QList<SettingField>& fields) const;
    // Saves again every failed field of `fields`, then every queued one, in the given order.
    void retryUnsaved(const QList<SettingField>& fields);

    // A new sign-in epoch: the changes, statuses and pending reruns of the earlier account
    // are dropped, and answers still in flight for it change nothing.
    void setAccountEpoch(int epoch);

    // Results still in flight then change nothing visible and no save starts again.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> refreshShortcutRoute();
    void scheduleSave(SettingField field);
    QCoro::Task<void> runSave(SettingField field);
    api::TarveloApi::AccountChanges changesFor(SettingField field) const;
    void notify();

    Callbacks _callbacks;
    CapturePermission _permission = CapturePermission::Unknown;
    bool _shortcutsLoading = true;
    std::optional<QString> _shortcutLoadError;
    QList<TarveloShortcut> _shortcuts;
    std::optional<ShortcutRoute> _shortcutRoute;
    QSet<QString> _savingShortcuts;
    QHash<QString, QString> _shortcutErrors;
    std::optional<bool> _remindersOn;
    std::optional<QString> _reminderTime;
    std::optional<QString> _explanation;
    std::optional<QString> _learning;
    QMap<SettingField, SaveStatus> _saveStatuses;
    std::set<SettingField> _savesInFlight;
    std::set<SettingField> _savesToRerun;
    bool _checkingPermission = false;
    bool _disposed = false;
    int _accountEpoch = 0;
    // Grows with every epoch change, so saves of an earlier account land nowhere.
    int _accountGeneration = 0;
};

} // namespace tarvelo::settings
