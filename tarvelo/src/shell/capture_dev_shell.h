#pragma once

#include "tarvelo/src/shell/capture_dev_shell_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;

namespace tarvelo::platform {
class KeyNames;
class MotionPreference;
} // namespace tarvelo::platform

namespace tarvelo::onboarding {
class OnboardingFlow;
}

namespace tarvelo {

class AgentHome;
class ModalHost;
class SnackBarHost;
class LoadingPage;
class StoreErrorPage;
class SurfaceNavigator;

// The one screen under the root app: shows the loading page while the services start, the
// local store's failure with "Retry", then the first run or the home with the library
// surfaces routed above it. Owns the services (CaptureDevShellState) and releases them when
// it goes. Main thread.
class CaptureDevShell : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        CaptureDevShellState::Dependencies state;
        // Name the keys the shortcut recorder shows; null takes the X server's.
        platform::KeyNames* keyNames = nullptr;
        // Whether the first run's animations play; null follows the desktop.
        platform::MotionPreference* motion = nullptr;
    };

    explicit CaptureDevShell(Dependencies dependencies, QWidget* parent = nullptr);
    ~CaptureDevShell() override;

    CaptureDevShellState& state() { return _state; }
    SurfaceNavigator& navigator() const { return *_navigator; }
    AgentHome* home() const;

private:
    void showPhase();
    void showReady();
    void onAuthChanged();
    void openSurface(SurfaceOpener opener);
    void closeSurface();
    void openReview();
    void openWordBook();
    void openSettings();
    // The Word Book as a page above the settings, back to them on close.
    void openNestedWordBook();
    // Records a new combination for `shortcut` in the modal host; nothing on Cancel.
    QCoro::Task<std::optional<capture_native::TarveloShortcut>>
    recordShortcut(capture_native::TarveloShortcut shortcut);
    onboarding::OnboardingFlow* buildOnboarding(OnboardingStep initialStep,
                                                std::function<void()> onFinish);
    void openReplayOnboarding();
    void closeReplayOnboarding();
    QCoro::Task<void> editCaptureShortcut();
    AgentHome* buildHome();

    CaptureDevShellState _state;
    // One of each for every screen's dialogs and short messages.
    ModalHost* _modals;
    SnackBarHost* _snackBars;
    QStackedLayout* _pages;
    LoadingPage* _loading;
    StoreErrorPage* _storeError;
    SurfaceNavigator* _navigator;
    QPointer<AgentHome> _home;
    QPointer<onboarding::OnboardingFlow> _firstRun;
    // Set when the dependencies named none; the pointers below point at them then.
    std::unique_ptr<platform::KeyNames> _desktopKeyNames;
    std::unique_ptr<platform::MotionPreference> _desktopMotion;
    platform::KeyNames* _keyNames;
    platform::MotionPreference* _motion;
    QMetaObject::Connection _authListener;
};

} // namespace tarvelo
