#include "tarvelo/src/shell/tarvelo_app.h"

#include "engine/module_host.h"
#include "tarvelo/src/settings/file_appearance_store.h"
#include "tarvelo/src/settings/file_language_prefs_store.h"
#include "tarvelo/src/settings/preference_file_error.h"
#include "tarvelo/src/shell/capture_dev_shell.h"
#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/detached_task.h"
#include "tarvelo/src/shell/shell_pages.h"
#include "tarvelo_app_core/src/appearance_controller.h"
#include "tarvelo_app_core/src/language_prefs_controller.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QStackedLayout>
#include <exception>

namespace tarvelo {

TarveloApp::TarveloApp(engine::ModuleHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _pages(new QStackedLayout(this)) {
    // English (United States) is the one locale the UI is written for.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    _pages->addWidget(new LoadingPage);
    runDetached(start(), QStringLiteral("loading the preferences"));
}

TarveloApp::~TarveloApp() {
    // The shell listens to the controllers: it goes before them.
    delete _scope;
}

QCoro::Task<std::shared_ptr<app_core::AppearanceStore>> TarveloApp::_openAppearanceStore() {
    try {
        co_return co_await settings::FileAppearanceStore::open();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Tarvelo: the appearance is kept for this run only:"
                             << error.what();
    }
    co_return std::shared_ptr<app_core::AppearanceStore>();
}

QCoro::Task<std::shared_ptr<app_core::LanguagePrefsStore>> TarveloApp::_openLanguagePrefsStore() {
    try {
        co_return co_await settings::FileLanguagePrefsStore::open();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Tarvelo: the languages are kept for this run only:"
                             << error.what();
    }
    co_return std::shared_ptr<app_core::LanguagePrefsStore>();
}

QCoro::Task<void> TarveloApp::start() {
    QPointer<TarveloApp> self = this;
    std::shared_ptr<app_core::AppearanceStore> appearanceStore = co_await _openAppearanceStore();
    if (!self)
        co_return;
    _appearanceController = std::make_unique<app_core::AppearanceController>(appearanceStore);
    co_await _appearanceController->load();
    if (!self)
        co_return;
    std::shared_ptr<app_core::LanguagePrefsStore> languageStore =
        co_await _openLanguagePrefsStore();
    if (!self)
        co_return;
    _languagePrefsController = std::make_unique<app_core::LanguagePrefsController>(languageStore);
    co_await _languagePrefsController->load();
    if (!self)
        co_return;

    _scope = new CaptureShortcutScope;
    CaptureShortcutScope* scope = _scope;
    _shell = new CaptureDevShell(CaptureDevShell::Dependencies{
        .appearance = *_appearanceController,
        .languagePrefs = *_languagePrefsController,
        .urlOpener = _host.urlOpener(),
        .setCaptureShortcutDisplay =
            [scope](const QString& display) { scope->setDisplay(display); },
        .systemIsDark = {},
    });
    _scope->setChild(_shell);
    _pages->addWidget(_scope);
    _pages->setCurrentWidget(_scope);
}

} // namespace tarvelo
