#pragma once

#include "platform/key_names/x11_key_names.h"
#include "platform/motion/desktop_motion_preference.h"
#include "tarvelo/src/shell/capture_dev_shell_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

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
    using Dependencies = CaptureDevShellState::Dependencies;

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
    platform::DesktopMotionPreference _motion;
    platform::X11KeyNames _keyNames;
    QMetaObject::Connection _authListener;
};

} // namespace tarvelo
