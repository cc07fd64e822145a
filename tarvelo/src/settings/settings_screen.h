#pragma once

#include "capture_native/ui/tarvelo_shortcut.h"
#include "platform/url_opener/url_opener.h"
#include "tarvelo/src/settings/settings_controller.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/app_info.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tarvelo {
class ModalHost;
}

namespace tarvelo::settings {

class SettingsCard;
class ToggleSwitch;

// The settings surface: languages, capture permission, shortcuts, account, reminders,
// appearance, the Word Book, the walkthrough replay and the About links. Signed-in changes
// go to the account one field at a time with a visible save state; signed-out ones to the
// local language preferences. Main thread; on a later turn after one of the controllers it
// listens to changes, redraws the sections whose state changed, in place (all of the page
// for a new theme).
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        // All four outlive the screen.
        app_core::auth::AuthController& auth;
        api::TarveloApi& api;
        app_core::AppearanceController& appearance;
        app_core::LanguagePrefsController& languagePrefs;
        platform::UrlOpener& urlOpener;
        // Shows the dialogs (time picker, account deletion); outlives the screen.
        ModalHost& modals;
        std::function<QCoro::Task<bool>()> hasScreenRecordingPermission;
        std::function<QCoro::Task<void>()> openScreenRecordingSettings;
        std::function<QCoro::Task<QList<TarveloShortcut>>()> loadShortcuts = {};
        std::function<QCoro::Task<TarveloShortcut>(QString, QString, QStringList)> saveShortcut =
            {};
        std::function<QCoro::Task<ShortcutRoute>()> loadShortcutRoute = {};
        // The product web site's home page; the About links are its pages.
        QUrl siteUrl;
        std::function<void()> onClose = {};
        std::function<void()> onReplayOnboarding = {};
        // Opens the Word Book as a page above this screen.
        std::function<void()> openWordBook = {};
        // Records a new combination for a shortcut; answers nothing on Cancel.
        std::function<QCoro::Task<std::optional<TarveloShortcut>>(TarveloShortcut)> recordShortcut =
            {};
        app_core::AppVersionLookup versionLookup = app_core::buildVersionLookup;
    };

    explicit SettingsScreen(Dependencies dependencies, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    SettingsController& controller() { return *_controller; }
    const std::optional<QString>& versionLabel() const { return _versionLabel; }

    // Escape or Ctrl+W, or the shell's close.
    void close();

    // Where the reminder time picker opens and what picking a time stores.
    void pickReminderTime(QTime picked);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        QString explanation;
        std::optional<QString> learning;
        bool remindersOn;
        QString reminderTime;
    };

    enum class Section {
        Language,
        Permission,
        Shortcuts,
        Account,
        Reminders,
        Appearance,
        YourWords,
        GettingStarted,
        About,
    };
    struct ShownSection {
        Section section;
        SettingsCard* card;
        // What the card shows, as text: the card is filled again only when this changes.
        std::optional<QString> state;
    };

    Shown shown() const;
    void scheduleRebuild();
    // Widens the cards to the page, beside its scroll bar.
    void fitSections();
    void rebuild();
    void rebuildPage();
    void refreshSections();
    static QString titleOf(Section section);
    QList<Section> wantedSections() const;
    QString stateOf(Section section) const;
    void fill(Section section, SettingsCard& card);
    void refillCard(ShownSection& shown);
    // Takes the widgets that outlive a card's rows (the sign-in block, the reminder switch)
    // out of `from`, so that clearing it keeps them.
    void detachKeptWidgets(QWidget* from);
    void detachSignInBlock(QWidget* from);
    void refreshVersionLine();
    QCoro::Task<void> loadVersion();
    // Asks whether a backend is there; when none is, the account card says why.
    QCoro::Task<void> checkBackend();
    QCoro::Task<void> editShortcut(TarveloShortcut shortcut);
    void openDeleteDialog();
    void openTimePicker();
    void present(QWidget* dialog);
    void openLink(const QString& path);

    void addLanguageRows(SettingsCard& card);
    void addPermissionRows(SettingsCard& card);
    void addShortcutRows(SettingsCard& card);
    void addAccountRows(SettingsCard& card);
    void addReminderRows(SettingsCard& card);
    void addAppearanceRows(SettingsCard& card);
    void addAboutRows(SettingsCard& card);
    QWidget* saveNotice(const QList<SettingField>& fields, QWidget* parent);
    QWidget* withSavePill(QWidget* control, SettingField field, QWidget* parent);
    QWidget* buildSignedOutBlock();

    Dependencies _deps;
    app_core::design::OnboardingPalette _palette;
    std::unique_ptr<SettingsController> _controller;
    std::optional<QString> _versionLabel;
    std::optional<QString> _backendProblem;
    bool _rebuildPending = false;
    bool _paletteChanged = false;
    bool _started = false;

    QScrollArea* _scroll;
    QVBoxLayout* _column;
    QWidget* _header = nullptr;
    QWidget* _sections = nullptr;
    QVBoxLayout* _cardColumn = nullptr;
    std::vector<ShownSection> _shownSections;
    QWidget* _skeleton = nullptr;
    QWidget* _versionLine = nullptr;
    // Kept across refills so that it slides from the old value to the new.
    QPointer<ToggleSwitch> _reminderToggle;
    // Kept across rebuilds so a half-typed sign-in survives.
    QWidget* _signedOutBlock = nullptr;
};

// Sends one account change for the settings screen: nothing while signed out, the answer
// applied only while the same sign-in holds, a 401 also signs out; failures passed on.
QCoro::Task<void> saveAccountChange(QPointer<app_core::auth::AuthController> auth,
                                    api::TarveloApi* api, api::TarveloApi::AccountChanges changes);

} // namespace tarvelo::settings
