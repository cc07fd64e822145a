#pragma once

#include "tarvelo/src/shortcut_route/shortcut_route_note.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tarvelo::app_core::design {
class ObKeyCombo;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::onboarding {

// A speech bubble pointing down at the rehearsal paragraph with one line of instruction
// and the capture key caps. Never wraps; the caps shrink when the width is short.
class RehearsalCoachmark : public QWidget {
    Q_OBJECT
public:
    RehearsalCoachmark(const app_core::design::LivePalette& palette, QWidget* parent);

    void setMode(bool screenCaptureMode, const QString& shortcutDisplay);
    QString text() const;
    QStringList caps() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    QLabel* _text;
    app_core::design::ObKeyCombo* _caps;
};

// The rehearsal card: its title, the coachmark for the current mode, a paragraph with the
// word to capture, and the capture-shortcut editor with the note on how the shortcuts reach
// Tarvelo. The paragraph is ordinary text on
// screen, so the real capture can read it, and it is selectable for copy and paste.
class RehearsalSurface : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRehearsalWord = QStringLiteral("serendipity");

    RehearsalSurface(const app_core::design::LivePalette& palette,
                     std::function<void()> editShortcut, QWidget* parent = nullptr);

    void refresh(bool screenCaptureMode, const QString& shortcutDisplay,
                 std::optional<shortcut_route::ShortcutRoute> shortcutRoute);
    QLabel* paragraph() const { return _paragraph; }
    shortcut_route::ShortcutRouteNote* routeNote() const { return _routeNote; }
    RehearsalCoachmark* coachmark() const { return _coachmark; }
    QStringList editorCaps() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    RehearsalCoachmark* _coachmark;
    QLabel* _paragraph;
    app_core::design::ObKeyCombo* _editorCaps;
    shortcut_route::ShortcutRouteNote* _routeNote;
};

} // namespace tarvelo::onboarding
