#pragma once

#include <QLatin1StringView>

// The names both halves use on the wire; a name spelled here is spelled once.
namespace tarvelo::capture_native::protocol {

// The method channel (calls both ways) and the event channel of the host's snapshots. The
// host plug-in is registered under the method channel's name.
inline constexpr QLatin1StringView kMethodChannel{"capture_native"};
inline constexpr QLatin1StringView kSnapshotChannel{"capture_native/snapshots"};

// The methods the UI module calls on the host.
namespace host_method {
inline constexpr QLatin1StringView kTriggerCapture{"triggerCapture"};
inline constexpr QLatin1StringView kSetAppearanceMode{"setAppearanceMode"};
inline constexpr QLatin1StringView kHasScreenRecordingPermission{"hasScreenRecordingPermission"};
inline constexpr QLatin1StringView kRequestScreenRecordingPermission{
    "requestScreenRecordingPermission"};
inline constexpr QLatin1StringView kOpenScreenRecordingSettings{"openScreenRecordingSettings"};
inline constexpr QLatin1StringView kOnboardingComplete{"onboardingComplete"};
inline constexpr QLatin1StringView kCompleteOnboarding{"completeOnboarding"};
inline constexpr QLatin1StringView kRequestOnboarding{"requestOnboarding"};
inline constexpr QLatin1StringView kHideWindow{"hideWindow"};
inline constexpr QLatin1StringView kGetShortcuts{"getShortcuts"};
inline constexpr QLatin1StringView kSetShortcut{"setShortcut"};
// Answers how the shortcuts reach the host: a ShortcutRoute's name.
inline constexpr QLatin1StringView kShortcutRoute{"shortcutRoute"};
inline constexpr QLatin1StringView kShowOverlay{"showOverlay"};
inline constexpr QLatin1StringView kUpdateExplanation{"updateExplanation"};
inline constexpr QLatin1StringView kUpdateContextPreview{"updateContextPreview"};
inline constexpr QLatin1StringView kShowNothingFound{"showNothingFound"};
inline constexpr QLatin1StringView kSaveCapture{"saveCapture"};
inline constexpr QLatin1StringView kSaveExportFile{"saveExportFile"};
inline constexpr QLatin1StringView kJournalEntries{"journalEntries"};
inline constexpr QLatin1StringView kInstallId{"installId"};
// The base URL of the backend the host runs on this computer, once it is ready.
inline constexpr QLatin1StringView kBackendBaseUrl{"backendBaseUrl"};
inline constexpr QLatin1StringView kSetLearningLanguage{"setLearningLanguage"};
inline constexpr QLatin1StringView kRequestNotificationPermission{"requestNotificationPermission"};
inline constexpr QLatin1StringView kScheduleDailyReminder{"scheduleDailyReminder"};
inline constexpr QLatin1StringView kCancelReminder{"cancelReminder"};
inline constexpr QLatin1StringView kShowImmediateNotification{"showImmediateNotification"};
} // namespace host_method

// The methods the host calls on the UI module; it never waits for their answers.
namespace ui_method {
inline constexpr QLatin1StringView kOnCaptureSaved{"onCaptureSaved"};
inline constexpr QLatin1StringView kOnCaptureLifecycle{"onCaptureLifecycle"};
inline constexpr QLatin1StringView kShowOnboarding{"showOnboarding"};
inline constexpr QLatin1StringView kShowSurface{"showSurface"};
inline constexpr QLatin1StringView kOnOverlayExplainRequest{"onOverlayExplainRequest"};
inline constexpr QLatin1StringView kOnOverlayContextPreviewRequest{
    "onOverlayContextPreviewRequest"};
} // namespace ui_method

} // namespace tarvelo::capture_native::protocol
