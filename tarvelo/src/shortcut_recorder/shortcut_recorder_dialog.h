#pragma once

#include "capture_native/ui/tarvelo_shortcut.h"
#include "platform/key_names/key_names.h"
#include "tarvelo/src/shortcut_recorder/shortcut_draft.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <optional>

class QKeyEvent;
class QLabel;

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::shortcut_recorder {

// The content of the modal dialog in which the user presses a new combination for one
// global shortcut. It only records: finished() carries the draft on Save and nothing on
// Cancel or Escape; checking and registering are the caller's. While it has the focus it
// takes every key press, shortcuts included, so Return, Tab and Ctrl+W are recorded rather
// than acted on. Main thread; `keyNames` outlives the dialog.
class ShortcutRecorderDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    ShortcutRecorderDialog(const app_core::design::LivePalette& palette,
                           const capture_native::TarveloShortcut& shortcut,
                           const platform::KeyNames& keyNames, QWidget* parent = nullptr);

    const std::optional<ShortcutDraft>& recorded() const { return _recorded; }
    const QString& errorText() const { return _error; }
    QString shownDisplay() const;
    // The theme changed while the dialog is open.

Q_SIGNALS:
    // Emitted once; the host of the dialog closes it.
    void finished(std::optional<tarvelo::shortcut_recorder::ShortcutDraft> draft);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void onKey(const QKeyEvent& event);
    void close(std::optional<ShortcutDraft> draft);
    void refresh();

    app_core::design::OnboardingPalette _palette;
    capture_native::TarveloShortcut _shortcut;
    const platform::KeyNames& _keyNames;
    std::optional<ShortcutDraft> _recorded;
    QString _error;
    bool _finished = false;

    QLabel* _title;
    QLabel* _prompt;
    QLabel* _keysHint;
    QLabel* _combination;
    QLabel* _errorLabel;
    app_core::design::ObQuietButton* _cancel;
    app_core::design::ObPrimaryButton* _save;
};

// The modifiers of a key press, as shortcut modifier names in the canonical order.
QStringList pressedModifiers(Qt::KeyboardModifiers modifiers);

} // namespace tarvelo::shortcut_recorder
