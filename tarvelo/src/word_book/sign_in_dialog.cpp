/*
 * Lays out the sign-in dialog around a panel given the caller's AuthController, and reports
 * success as a signal. The dialog listens to the same controller, and a change that finds the user
 * signed in becomes signedIn(). recolour runs once during construction and again on palette
 * changes; it stores the palette because paintEvent reads the background from it.
 */
#include "tarvelo/src/word_book/sign_in_dialog.h"

#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

SignInDialog::SignInDialog(const LivePalette& palette, app_core::auth::AuthController& auth,
                           QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _title(new QLabel(QStringLiteral("Sign in to Tarvelo"), this))
    , _lead(new QLabel(QStringLiteral("Back up your words across your devices and start "
                                      "spaced-repetition review. Your words on this computer "
                                      "stay put until you choose to sync them."),
                       this))
    , _panel(new app_core::auth::SignInPanel(palette, auth, this)) {
    app_core::design::makeAccessibleControl(this, QAccessible::Dialog, {});
    setMaximumWidth(kMaxWidth);
    setAccessibleName(_title->text());
    _title->setTextFormat(Qt::PlainText);
    _lead->setTextFormat(Qt::PlainText);
    _lead->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 26, 28, 26);
    column->setSpacing(10);
    column->addWidget(_title);
    column->addWidget(_lead);
    column->addSpacing(10);
    column->addWidget(_panel, 0, Qt::AlignHCenter);
    recolour(palette.palette());
    // A change can also arrive while the user is signed out, so the state is checked first. A
    // further change while signed in emits signedIn() again, and a user already signed in at
    // construction causes no signal until the next change. With `this` as context the connection
    // ends with the dialog.
    connect(&auth, &app_core::auth::AuthController::changed, this, [this, &auth] {
        if (auth.signedIn())
            Q_EMIT signedIn();
    });
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void SignInDialog::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyTextStyle(_title, palette.display(palette.ink, 21));
    applyTextStyle(_lead, palette.body(15, palette.ink2));
    update();
}

// Fills just the rounded shape, leaving the corners outside it unpainted.
void SignInDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, _palette.background);
}

} // namespace tarvelo::word_book
