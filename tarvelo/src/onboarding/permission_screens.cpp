/*
 * Builds the two permission screens and keeps them in step with the onboarding controller. The
 * constructors create the widgets once, leaving state-dependent text empty, and end with
 * refresh(), which fills in the shortcut, visibility and busy state; later refreshes change the
 * same widgets in place. Control runs the other way through the buttons: their handlers call the
 * controller and leave the screen as it is, so a result shows at the next refresh().
 */
#include "tarvelo/src/onboarding/capture_key_caps.h"
#include "tarvelo/src/onboarding/onboarding_screens.h"
#include "tarvelo/src/onboarding/onboarding_text.h"
#include "tarvelo/src/onboarding/permission_trust_card.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

namespace tarvelo::onboarding {

using app_core::design::applyTextStyle;

namespace {

using app_core::design::ObKeyCombo;
using app_core::design::ObPrimaryButton;
using app_core::design::ObQuietButton;
using app_core::design::OnboardingPalette;

// Below this width the trust card and the privacy lines stack.
constexpr int kSideBySideWidth = 500;

// Passing the screen to the layout's constructor installs the column as that screen's layout. Call
// it once for a screen, before adding widgets, since a widget holds one layout at a time.
QVBoxLayout* screenColumn(QWidget* screen) {
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(32, 12, 32, 12);
    column->setSpacing(10);
    return column;
}

// The text is forced to plain so that QLabel does not guess at markup in it. It takes the width
// the tick leaves and wraps there.
QWidget* checkedLine(const OnboardingPalette& palette, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* tick = new QLabel(QStringLiteral("\u2713"), row);
    applyTextStyle(tick, palette.chrome(14, palette.success, 1.3, 0, QFont::Bold));
    auto* label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, palette.chrome(13, palette.ink2));
    // Top alignment keeps the tick beside the first line when the text wraps to several.
    layout->addWidget(tick, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

PermissionScreen::PermissionScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    const auto& live = *inputs.palette;
    const auto& palette = live.palette();
    // The handlers below capture this pointer by value, because `inputs` is a reference that need
    // not last beyond the constructor. A QPointer turns null when its object is destroyed, so a
    // late press does nothing instead of reaching a dead controller.
    QPointer<OnboardingController> controller(inputs.controller);
    auto* column = screenColumn(this);
    _caps = new ObKeyCombo(live, {}, this);
    column->addWidget(_caps, 0, Qt::AlignHCenter);
    _headline = makeHeadline(palette, {}, this);
    column->addWidget(_headline);

    // The `true` is provisional: the refresh() at the end of the constructor sets whether the Edit
    // chip shows.
    _card = new PermissionTrustCard(live, true, this);
    auto* privacy = new QWidget(this);
    auto* privacyLines = new QVBoxLayout(privacy);
    privacyLines->setContentsMargins(0, 0, 0, 0);
    privacyLines->setSpacing(8);
    privacyLines->addWidget(checkedLine(
        palette, QStringLiteral("On-device only \u2014 never in the background."), privacy));
    privacyLines->addWidget(checkedLine(
        palette,
        QStringLiteral("Only the recognized text is read; the screen image never reaches Tarvelo."),
        privacy));
    // Captured words do leave the computer: each one is sent for its explanation.
    privacyLines->addWidget(checkedLine(
        palette,
        QStringLiteral(
            "Screens are read on this computer. Only the word you capture is sent for its "
            "explanation, and only what you save is kept."),
        privacy));
    // The stretch takes up the spare height, so the three lines stay packed at the top beside a
    // taller card.
    privacyLines->addStretch(1);
    // Left to right is just the starting direction; resizeEvent() turns this layout, which is why
    // it is kept as a member.
    _trustArea = new QBoxLayout(QBoxLayout::LeftToRight);
    _trustArea->setSpacing(20);
    _trustArea->addWidget(_card, 0, Qt::AlignHCenter | Qt::AlignTop);
    _trustArea->addWidget(privacy, 1);
    column->addLayout(_trustArea);

    const auto openPrivacy = inputs.openPrivacyInfo;
    auto* why = new ObQuietButton(
        live, QStringLiteral("Why does the system call this \u201cscreen capture\u201d?  \u2197"),
        [openPrivacy] {
            // An empty std::function throws when called, so a screen built without this callback
            // gets a button that does nothing.
            if (openPrivacy)
                openPrivacy();
        },
        this);
    column->addWidget(why, 0, Qt::AlignHCenter);

    _allow = new ObPrimaryButton(
        live, {},
        [controller] {
            if (controller)
                controller->enableScreenRecording();
        },
        this);
    _allow->setObjectName(QStringLiteral("allow-capture"));
    _clipboard = new ObPrimaryButton(
        live, QStringLiteral("Use copy & paste instead"),
        [controller] {
            if (controller)
                controller->useClipboardCapture();
        },
        this);
    _clipboard->setPrimary(false);
    column->addSpacing(4);
    column->addWidget(_allow, 0, Qt::AlignHCenter);
    column->addWidget(_clipboard, 0, Qt::AlignHCenter);
    // This has to come last: refresh() uses the caps, headline, card and both buttons through
    // their members. It also dereferences inputs.controller, so the controller must not be null
    // here even though the handlers check theirs.
    refresh(inputs);
}

// One flag switches the screen between two faces. Until permission is granted it shows the
// shortcut, the card's Edit chip and the clipboard button; afterwards these are hidden and the
// headline and main button change their wording.
void PermissionScreen::refresh(const ScreenInputs& inputs) {
    const OnboardingController& controller = *inputs.controller;
    const bool granted = controller.hasPermission();
    _caps->setParts(captureKeyComboParts(inputs.shortcutDisplay));
    _caps->setVisible(!granted);
    _headline->setText(granted
                           ? QStringLiteral("On-device capture is ready.")
                           : QStringLiteral("Capture words \u2014 privately, on your computer."));
    _card->setShowEdit(!granted);
    // The button keeps one handler under both labels, so "Continue" also goes through
    // enableScreenRecording().
    _allow->setText(granted ? QStringLiteral("Continue")
                            : QStringLiteral("Allow on-device capture"));
    _allow->setBusy(controller.busy());
    _clipboard->setVisible(!granted);
}

void PermissionScreen::resizeEvent(QResizeEvent* event) {
    OnboardingScreen::resizeEvent(event);
    // The width measured is the whole screen's, side margins included. At 500 the margins leave
    // 436, which holds the 256 wide card, the gap of 20 and 160 for the privacy lines; at 499 the
    // card goes above the lines.
    const auto direction = event->size().width() >= kSideBySideWidth ? QBoxLayout::LeftToRight
                                                                     : QBoxLayout::TopToBottom;
    if (_trustArea->direction() != direction)
        _trustArea->setDirection(direction);
}

PermissionPendingScreen::PermissionPendingScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    const auto& live = *inputs.palette;
    const auto& palette = live.palette();
    // As on the permission screen, the handlers hold a guarded copy of the controller pointer and
    // not `inputs`.
    QPointer<OnboardingController> controller(inputs.controller);
    auto* column = screenColumn(this);
    _caps = new ObKeyCombo(live, {}, this);
    column->addWidget(_caps, 0, Qt::AlignHCenter);
    // On this system the step means capture cannot work in the session at all (no X11), so
    // it says so and points to the clipboard.
    column->addWidget(
        makeLede(palette,
                 QStringLiteral("Screen capture isn\u2019t available in this session. "
                                "Copy text, then press the shortcut: Tarvelo reads "
                                "the clipboard."),
                 this));
    auto* help = new ObPrimaryButton(
        live, QStringLiteral("Screen-capture help  \u2197"),
        [controller] {
            if (controller)
                controller->openScreenRecordingSettings();
        },
        this);
    help->setPrimary(false);
    column->addWidget(help, 0, Qt::AlignHCenter);

    // Icon and text share one container so that a single setVisible() in refresh() shows or hides
    // both. While hidden, the container takes no room in the column.
    _notice = new QWidget(this);
    auto* noticeRow = new QHBoxLayout(_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(QStringLiteral("\u24d8"), _notice);
    applyTextStyle(icon, palette.chrome(15, palette.caution));
    _noticeText = new QLabel(_notice);
    _noticeText->setTextFormat(Qt::PlainText);
    _noticeText->setWordWrap(true);
    applyTextStyle(_noticeText, palette.chrome(13, palette.caution));
    noticeRow->addWidget(icon, 0, Qt::AlignTop);
    noticeRow->addWidget(_noticeText, 1);
    column->addWidget(_notice);

    // The handler just asks the controller to look again. What the screen then says comes from
    // permissionNotDetected() and busy(), read at the next refresh().
    _recheck = new ObPrimaryButton(
        live, QStringLiteral("I\u2019ve enabled it"),
        [controller] {
            if (controller)
                controller->recheckPermission();
        },
        this);
    auto* clipboard = new ObPrimaryButton(
        live, QStringLiteral("Use copy & paste instead"),
        [controller] {
            if (controller)
                controller->useClipboardCapture();
        },
        this);
    clipboard->setPrimary(false);
    column->addSpacing(4);
    column->addWidget(_recheck, 0, Qt::AlignHCenter);
    column->addWidget(clipboard, 0, Qt::AlignHCenter);
    refresh(inputs);
}

void PermissionPendingScreen::refresh(const ScreenInputs& inputs) {
    const OnboardingController& controller = *inputs.controller;
    _caps->setParts(captureKeyComboParts(inputs.shortcutDisplay));
    // The sentence is rebuilt even while the notice is hidden, so it names the current shortcut
    // whenever it appears. A display text of "Ctrl+Alt+E" ends it with "then try Ctrl+Alt+E."
    _noticeText->setText(
        QStringLiteral("Not detected yet \u2014 quit and reopen Tarvelo, then try ") +
        inputs.shortcutDisplay + QStringLiteral("."));
    _notice->setVisible(controller.permissionNotDetected());
    _recheck->setBusy(controller.busy());
}

} // namespace tarvelo::onboarding
