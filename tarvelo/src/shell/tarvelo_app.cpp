/*
 * Brings the root widget up through one detached coroutine in a fixed order: the appearance
 * preference, the language preference, then the shell, which is handed both controllers. The
 * loading page stays current until the last step puts the scope in front. The widget can be
 * destroyed during each wait, so every await in start() is followed by a test of the guarded
 * pointer before a member is touched.
 */
#include "tarvelo/src/shell/tarvelo_app.h"

#include "engine/module_host.h"
#include "tarvelo/src/settings/file_appearance_store.h"
#include "tarvelo/src/settings/file_language_prefs_store.h"
#include "tarvelo/src/settings/preference_file_error.h"
#include "tarvelo/src/shell/capture_dev_shell.h"
#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/shell_pages.h"
#include "tarvelo_app_core/src/detached_task.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"

#include <QLocale>
#include <QPointer>
#include <QStackedLayout>

namespace tarvelo {

using app_core::runDetached;

TarveloApp::TarveloApp(engine::ModuleHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _pages(new QStackedLayout(this)) {
    // English (United States) is the one locale the UI is written for.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    _pages->addWidget(new LoadingPage);
    // start() runs here up to its first suspension, so it is called only after _pages is set up.
    runDetached(start(), QStringLiteral("loading the preferences"));
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// controllers would go before the shell. _scope is still null if start-up did not finish, which
// delete accepts.
TarveloApp::~TarveloApp() {
    // The shell listens to the controllers: it goes before them.
    delete _scope;
}

QCoro::Task<void> TarveloApp::start() {
    QPointer<TarveloApp> self = this;
    // A preference file that does not open keeps its preference for this run only.
    const std::optional<std::shared_ptr<settings::FileAppearanceStore>> appearanceStore =
        co_await app_core::logFailure(settings::FileAppearanceStore::open(),
                                      QStringLiteral("opening the appearance file"));
    if (!self)
        co_return;
    // Without an opened store the controller gets a null one, and start-up goes on.
    _appearanceController =
        std::make_unique<app_core::AppearanceController>(appearanceStore.value_or(nullptr));
    co_await _appearanceController->load();
    if (!self)
        co_return;
    const std::optional<std::shared_ptr<settings::FileLanguagePrefsStore>> languageStore =
        co_await app_core::logFailure(settings::FileLanguagePrefsStore::open(),
                                      QStringLiteral("opening the languages file"));
    if (!self)
        co_return;
    _languagePrefsController =
        std::make_unique<app_core::LanguagePrefsController>(languageStore.value_or(nullptr));
    co_await _languagePrefsController->load();
    if (!self)
        co_return;

    _scope = new CaptureShortcutScope;
    // A local copy lets the lambda below capture the scope itself rather than `this`.
    CaptureShortcutScope* scope = _scope;
    _shell = new CaptureDevShell(CaptureDevShell::Dependencies{
        .state =
            {
                .appearance = *_appearanceController,
                .languagePrefs = *_languagePrefsController,
                .urlOpener = _host.urlOpener(),
                .setCaptureShortcutDisplay =
                    [scope](const QString& display) { scope->setDisplay(display); },
                .systemIsDark = {},
            },
    });
    _scope->setChild(_shell);
    _pages->addWidget(_scope);
    // Only a widget already in the layout can be made current, so this follows addWidget().
    _pages->setCurrentWidget(_scope);
}

} // namespace tarvelo
