#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>

class QStackedLayout;

namespace tarvelo::engine {
class ModuleHost;
}

namespace tarvelo::app_core {
class AppearanceController;
class LanguagePrefsController;
} // namespace tarvelo::app_core

namespace tarvelo {

class CaptureShortcutScope;
class CaptureDevShell;

// The UI module's root widget: shows a loading page while it opens the two preference
// files and loads their controllers, then the root shell inside the capture-shortcut
// scope. The controllers live as long as the root. Main thread.
class TarveloApp : public QWidget {
    Q_OBJECT
public:
    // `host` outlives the root.
    explicit TarveloApp(engine::ModuleHost& host, QWidget* parent = nullptr);
    ~TarveloApp() override;

    // Null until the preferences are loaded.
    CaptureDevShell* shell() const { return _shell; }

private:
    QCoro::Task<void> start();

    engine::ModuleHost& _host;
    QStackedLayout* _pages;
    std::unique_ptr<app_core::AppearanceController> _appearanceController;
    std::unique_ptr<app_core::LanguagePrefsController> _languagePrefsController;
    CaptureShortcutScope* _scope = nullptr;
    CaptureDevShell* _shell = nullptr;
};

} // namespace tarvelo
