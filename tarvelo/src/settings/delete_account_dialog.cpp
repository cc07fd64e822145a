/*
 * Shows what deleting an account removes, asks for a confirmation and then runs the deletion
 * through the sign-in controller. The confirm button sets a flag, which enables the delete button;
 * that starts confirmDelete, which closes the dialog on success or shows an error and allows
 * another try. The flags and the error text are the only state, and refresh carries them over to
 * the widgets. A palette change rebuilds the widgets from scratch, so whatever must survive it
 * belongs in a member and in refresh.
 */
#include "tarvelo/src/settings/delete_account_dialog.h"

#include "tarvelo/src/settings/dialog_card.h"
#include "tarvelo/src/settings/outlined_button.h"
#include "tarvelo/src/settings/settings_rows.h"
#include "tarvelo/src/settings/status_colors.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/quiet_button.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::settings {
namespace {

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;
using app_core::design::TextStyle;

// The warning sign in a red-tinted circle.
class WarningBadge : public QWidget {
public:
    explicit WarningBadge(QWidget* parent)
        : QWidget(parent) {
        // A square widget makes the ellipse drawn into its rect a circle.
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = failureRed();
        // The disc is the same red at 14 percent opacity, so the full red sign stands out on it.
        tint.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        painter.setPen(failureRed());
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("⚠"));
    }
};

QWidget* itemsBox(const OnboardingPalette& palette, QWidget* parent) {
    auto* box = new QFrame(parent);
    // The name ties the border to this box alone. A rule without it would also reach the labels
    // inside.
    box->setObjectName(QStringLiteral("deleteItems"));
    box->setStyleSheet(QStringLiteral("#deleteItems { border: 1px solid %1; border-radius: 8px; }")
                           .arg(palette.line.name()));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 10, 12, 10);
    for (const char* item :
         {"Your saved words and their contexts", "Your review history & schedules",
          "Your context-sentence text (hard-deleted, not archived)"}) {
        // The items are plain char literals, so they are decoded as UTF-8 explicitly.
        lines->addWidget(wrappedLabel(QStringLiteral("—  ") + QString::fromUtf8(item),
                                      palette.chrome(13, palette.ink2), box));
    }
    return box;
}

} // namespace

DeleteAccountDialog::DeleteAccountDialog(const LivePalette& palette,
                                         app_core::auth::AuthController& auth, QWidget* parent)
    : QWidget(parent)
    , _live(palette)
    , _palette(palette.palette())
    , _auth(auth) {
    app_core::design::makeAccessibleControl(this, QAccessible::Dialog, {});
    setAccessibleName(QStringLiteral("Delete your account & data?"));
    setMaximumWidth(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Rebuilds instead of restyling, as the labels get their colours when they are made. The card
// behind them is drawn in paintEvent, hence the extra update.
void DeleteAccountDialog::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    build();
    update();
}

void DeleteAccountDialog::build() {
    // The confirmation and the deletion's state outlive the widgets that show them.
    const OnboardingPalette palette = _palette;
    // Takes all child widgets with it, so _confirm, _confirmedLabel, _errorLabel and _delete point
    // to nothing valid until they are set again below. Nothing may call refresh in between.
    delete _content;
    _content = new QWidget(this);
    layout()->addWidget(_content);
    QWidget* const dialog = _content;
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    column->addWidget(new WarningBadge(dialog), 0, Qt::AlignHCenter);
    auto* title = wrappedLabel(QStringLiteral("Delete your account & data?"),
                               palette.display(palette.ink, 20), dialog);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(wrappedLabel(QStringLiteral("This deletes the data tied to your account. It "
                                                  "can’t be undone after you confirm."),
                                   palette.chrome(13, palette.ink2), dialog));
    column->addWidget(itemsBox(palette, dialog));
    column->addWidget(wrappedLabel(QStringLiteral("Your data is fully purged within 30 days. Your "
                                                  "shared, anonymous word explanations stay in the "
                                                  "public cache."),
                                   palette.chrome(12, palette.ink3), dialog));
    column->addWidget(wrappedLabel(QStringLiteral("Confirm to permanently delete"),
                                   palette.chrome(13, palette.ink, 1.3, 0, QFont::DemiBold),
                                   dialog));

    _confirm = new app_core::design::ObQuietButton(
        _live, QStringLiteral("I understand — confirm"),
        [this] {
            // Nothing in this class takes the confirmation back, so it still holds after a failed
            // attempt and after a rebuild.
            _confirmed = true;
            refresh();
        },
        dialog);
    column->addWidget(_confirm, 0, Qt::AlignLeft);
    _confirmedLabel =
        wrappedLabel(QStringLiteral("Confirmed ✓"), palette.mono(failureRed(), 13), dialog);
    _confirmedLabel->setObjectName(QStringLiteral("confirmedLabel"));
    _confirmedLabel->setStyleSheet(
        QStringLiteral(
            "#confirmedLabel { border: 1px solid %1; border-radius: 6px; padding: 4px 8px; }")
            .arg(failureRed().name()));
    // Keeps the bordered text on one line, so that the frame fits closely around it.
    _confirmedLabel->setWordWrap(false);
    column->addWidget(_confirmedLabel, 0, Qt::AlignLeft);

    _errorLabel = wrappedLabel({}, palette.chrome(13, failureRed()), dialog);
    column->addWidget(_errorLabel);

    _delete = new OutlinedButton(
        QStringLiteral("Delete account & data"), failureRed(), OutlinedButton::Look::Solid,
        [this] { confirmDelete(); }, dialog);
    _delete->setFullWidth(40);
    column->addWidget(_delete);
    column->addWidget(new app_core::design::ObQuietButton(
                          _live, QStringLiteral("Cancel"), [this] { cancel(); }, dialog),
                      0, Qt::AlignHCenter);
    // Puts the kept state on the new widgets. If the theme changes during a deletion, the new
    // button again reads "Deleting…" and stays disabled.
    refresh();
}

// Closes the dialog only. A deletion already under way goes on, and confirmDelete finds the dialog
// closed when it resumes.
void DeleteAccountDialog::cancel() {
    close();
}

// Only asks the owner to remove the dialog; it hides nothing itself. The flag is set before the
// signal, so a second call, even from a slot of that signal, emits nothing more.
void DeleteAccountDialog::close() {
    if (_closed)
        return;
    _closed = true;
    Q_EMIT closeRequested();
}

// Started from a button without being awaited; never throws.
QCoro::Task<void> DeleteAccountDialog::confirmDelete() {
    // Keeps a second click from starting another deletion, and holds the rule that nothing is
    // deleted without the confirmation.
    if (_deleting || !_confirmed)
        co_return;
    // The dialog can be destroyed while the coroutine is suspended. This pointer lives in the
    // coroutine's own frame and turns null then.
    QPointer<DeleteAccountDialog> self(this);
    _deleting = true;
    // Clears the message of an earlier attempt, so a retry does not show it beside "Deleting…".
    _error.reset();
    refresh();
    // Held in a local, since no member may be touched after the wait until the dialog is known to
    // exist.
    std::optional<QString> failure;
    try {
        co_await _auth.deleteAccount();
    } catch (const app_core::auth::AuthControllerSignedOut&) {
        // Told apart from other failures because trying again would not help until the user signs
        // in.
        failure = QStringLiteral(
            "You were signed out, so your account wasn’t deleted. Sign in again to delete it.");
    } catch (...) {
        failure =
            QStringLiteral("Couldn’t delete your account — check your connection and try again.");
    }
    // The pointer has to be tested first, as _closed is itself a member of the dialog.
    if (!self || _closed)
        co_return;
    if (!failure) {
        // _deleting stays set on success, so the button cannot be used again before the owner
        // removes the dialog.
        close();
        co_return;
    }
    // Makes the delete button usable again at once, as the confirmation still stands.
    _deleting = false;
    _error = std::move(failure);
    refresh();
}

void DeleteAccountDialog::paintEvent(QPaintEvent*) {
    paintDialogCard(*this, _palette);
}

// The one place where state becomes visible; call it after each change of _confirmed, _deleting or
// _error. Unconfirmed shows the confirm button and a disabled delete button, confirmed swaps in
// the label and enables it, and deleting disables it again under another text.
void DeleteAccountDialog::refresh() {
    _confirm->setVisible(!_confirmed);
    _confirmedLabel->setVisible(_confirmed);
    _errorLabel->setVisible(_error.has_value());
    _errorLabel->setText(_error.value_or(QString()));
    _delete->setText(_deleting ? QStringLiteral("Deleting…")
                               : QStringLiteral("Delete account & data"));
    _delete->setEnabled(_confirmed && !_deleting);
}

} // namespace tarvelo::settings
