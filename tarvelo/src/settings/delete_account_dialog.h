#pragma once

#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;

namespace tarvelo::app_core::design {
class ObQuietButton;
}

namespace tarvelo::settings {

class OutlinedButton;

// Asks a signed-in user to confirm, then deletes the account and its data through the
// sign-in controller. Emits closeRequested() after a successful deletion and on Cancel; its
// host closes it. A deletion still running when the dialog closes goes on, and its outcome
// then changes nothing here. Main thread.
class DeleteAccountDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    // The controller outlives the dialog.
    DeleteAccountDialog(const app_core::design::LivePalette& palette,
                        app_core::auth::AuthController& auth, QWidget* parent = nullptr);

    bool confirmed() const { return _confirmed; }
    bool deleting() const { return _deleting; }
    const std::optional<QString>& error() const { return _error; }

    // Closes as Cancel does; the host calls it for a click outside the dialog.
    void cancel();
    // The theme changed while the dialog is open.

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    QCoro::Task<void> confirmDelete();
    void close();
    void build();
    void refresh();

    const app_core::design::LivePalette& _live;
    app_core::design::OnboardingPalette _palette;
    app_core::auth::AuthController& _auth;
    bool _confirmed = false;
    bool _deleting = false;
    bool _closed = false;
    std::optional<QString> _error;

    QWidget* _content = nullptr;
    app_core::design::ObQuietButton* _confirm;
    QLabel* _confirmedLabel;
    QLabel* _errorLabel;
    OutlinedButton* _delete;
};

} // namespace tarvelo::settings
