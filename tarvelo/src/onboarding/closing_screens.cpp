/*
 * Builds the last two onboarding screens and chooses the screen class for a given step. The
 * constructors create the widgets once and hand over to refresh(), which fills in whatever depends
 * on the current inputs and can be called again whenever those change. Button presses go out
 * through the controller or a callback from the inputs, so the screens do not move the flow on
 * themselves. Both refresh() methods use the controller without a null check, so the inputs must
 * carry a live one.
 */
#include "tarvelo/src/onboarding/onboarding_screens.h"
#include "tarvelo/src/onboarding/onboarding_text.h"
#include "tarvelo/src/onboarding/rehearsal_surface.h"
#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::onboarding {

using app_core::design::applyTextStyle;

namespace {

using app_core::design::ObPrimaryButton;
using app_core::design::ObQuietButton;

} // namespace

RehearsalScreen::RehearsalScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    // The button's callback runs long after construction, so it holds a guarded pointer and does
    // nothing once the controller is destroyed.
    QPointer<OnboardingController> controller(inputs.controller);
    auto* column = screenColumn(this);
    _surface = new RehearsalSurface(*inputs.palette, inputs.editShortcut, this);
    column->addWidget(_surface);
    auto* later = new ObQuietButton(
        *inputs.palette, QStringLiteral("I\u2019ll try this later"),
        [controller] {
            if (controller)
                controller->skipRehearsal();
        },
        this);
    column->addWidget(later, 0, Qt::AlignHCenter);
    // Comes last because refresh() uses _surface, which must exist by then.
    refresh(inputs);
}

void RehearsalScreen::refresh(const ScreenInputs& inputs) {
    _surface->refresh(inputs.controller->screenCaptureMode(), inputs.shortcutDisplay,
                      inputs.controller->shortcutRoute());
}

FinishScreen::FinishScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    const auto& live = *inputs.palette;
    const auto& palette = live.palette();
    auto* column = screenColumn(this);
    // Both texts start empty because they depend on whether the user is signed in; refresh() sets
    // them at the end of the constructor.
    _headline = makeHeadline(palette, {}, this);
    _lede = makeLede(palette, {}, this);
    column->addWidget(_headline);
    column->addWidget(_lede);
    // Built once and only hidden once signed in, so what the user typed stays.
    _panel = new app_core::auth::SignInPanel(live, *inputs.auth, this);
    column->addWidget(_panel, 0, Qt::AlignHCenter);
    _rule = new QWidget(this);
    _rule->setFixedSize(app_core::auth::SignInPanel::kMaxWidth, 1);
    // A plain QWidget paints no background of its own. With auto-fill on it uses the palette's
    // Window role, which is why the line colour is set on that role.
    _rule->setAutoFillBackground(true);
    QPalette rulePalette = _rule->palette();
    rulePalette.setColor(QPalette::Window, palette.line);
    _rule->setPalette(rulePalette);
    column->addWidget(_rule, 0, Qt::AlignHCenter);

    // The callback is copied, so the button does not refer back to `inputs`, which need not
    // outlive the constructor. An empty callback makes the press do nothing.
    const auto startCapturing = inputs.startCapturing;
    _start = new ObPrimaryButton(
        live, QStringLiteral("Start capturing"),
        [startCapturing] {
            if (startCapturing)
                startCapturing();
        },
        this);
    _start->setObjectName(QStringLiteral("start-capturing"));
    column->addWidget(_start, 0, Qt::AlignHCenter);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("finish-error"));
    // The message comes from outside this class, so any markup in it is shown as typed and not
    // interpreted.
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignHCenter);
    applyTextStyle(_error, palette.chrome(13, palette.danger));
    column->addWidget(_error);
    _localNote =
        new QLabel(QStringLiteral("Your captures stay on this device until you sign in."), this);
    _localNote->setAlignment(Qt::AlignHCenter);
    applyTextStyle(_localNote, palette.chrome(12, palette.ink3));
    column->addWidget(_localNote);
    refresh(inputs);
}

void FinishScreen::refresh(const ScreenInputs& inputs) {
    // Read afresh on each call, so signing in while the screen is open changes it at the next
    // refresh. The headline and lede switch together with the panel, the rule and the note about
    // local captures.
    const bool signedIn = inputs.auth->signedIn();
    if (signedIn) {
        _headline->setText(QStringLiteral("You\u2019re all set"));
        _lede->setText(QStringLiteral("Your Word Book will sync to your phone. Press ") +
                       inputs.shortcutDisplay + QStringLiteral(" in any app to keep a word."));
    } else {
        _headline->setText(QStringLiteral("Sync your Word Book"));
        _lede->setText(
            QStringLiteral("Sign in to back up your captures and review them on your "
                           "phone \u2014 or skip, and everything stays on your device."));
    }
    _panel->setVisible(!signedIn);
    _rule->setVisible(!signedIn);
    _localNote->setVisible(!signedIn);
    // Follows the controller's commit state in both directions, so a refresh after the commit has
    // ended clears the busy look again.
    _start->setBusy(inputs.controller->committing());
    _error->setText(inputs.finishError);
    // An empty message hides the label, so it takes no room in the column until there is something
    // to report.
    _error->setVisible(!inputs.finishError.isEmpty());
}

OnboardingScreen* makeOnboardingScreen(OnboardingStep step, const ScreenInputs& inputs,
                                       QWidget* parent) {
    // Without a default case, compilers that check enum switches can point out a step added later.
    // The return after the switch covers a value outside the listed steps with the how-it-works
    // screen, so the result is not null.
    switch (step) {
    case OnboardingStep::howItWorks:
        return new HowItWorksScreen(inputs, parent);
    case OnboardingStep::language:
        return new LanguageScreen(inputs, parent);
    case OnboardingStep::permission:
        return new PermissionScreen(inputs, parent);
    case OnboardingStep::permissionPending:
        return new PermissionPendingScreen(inputs, parent);
    case OnboardingStep::rehearsal:
        return new RehearsalScreen(inputs, parent);
    case OnboardingStep::signIn:
        return new FinishScreen(inputs, parent);
    }
    return new HowItWorksScreen(inputs, parent);
}

} // namespace tarvelo::onboarding
