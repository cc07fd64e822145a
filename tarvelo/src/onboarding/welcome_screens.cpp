/*
 * Builds two onboarding pages, each as one column of widgets filled from the top down. Clicks and
 * picks are only passed on to the controller, through guarded pointers, and the pages keep no
 * choice of their own. The language page creates its two fields without choices, and refresh()
 * then fills both from the controller's preferences, so the same path serves the first showing and
 * later updates. refresh() needs a live controller and both fields in place.
 */
#include "tarvelo/src/onboarding/capture_loop_vignette.h"
#include "tarvelo/src/onboarding/language_field.h"
#include "tarvelo/src/onboarding/onboarding_screens.h"
#include "tarvelo/src/onboarding/onboarding_text.h"
#include "tarvelo_app_core/src/design/lang_name.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"
#include "tarvelo_app_core/src/design/wordmark.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::onboarding {

using app_core::design::applyTextStyle;

namespace {

using app_core::design::langName;
using app_core::design::ObPrimaryButton;
using app_core::design::ObVeskMark;
using app_core::design::ObWordmark;

// The order here is the order of the choices in the field. Japanese and Korean can be picked for
// explanations but not as the language being learned.
const QStringList kLearningLanguages{"en", "es", "de", "it", "fr", "pt", "zh-Hans"};
const QStringList kExplanationLanguages{"en", "es", "de", "it", "fr", "pt", "zh-Hans", "ja", "ko"};
// Stands in the code slot of a choice although it is no language code, so it must never equal one.
// The explanation field's callback has to test for it before treating its argument as a language.
const QString kFollow = QStringLiteral("__follow__");
const QString kSameAsLearning = QStringLiteral("Same as learning language");

} // namespace

// Text styles are worked out here from the palette as it is now, while the wordmark, the vignette
// and the button are handed the live palette itself.
HowItWorksScreen::HowItWorksScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    const auto& live = *inputs.palette;
    const auto& palette = live.palette();
    auto* column = screenColumn(this);
    column->addWidget(new ObWordmark(live, true, 26, this), 0, Qt::AlignHCenter);
    column->addWidget(new CaptureLoopVignette(live, *inputs.motion, this));
    column->addWidget(makeWelcomeHeadline(palette, this));
    column->addWidget(makeLede(
        palette,
        QStringLiteral("Press one shortcut while you\u2019re reading.\nTarvelo saves the word with "
                       "its context, explains it with AI,\nand reminds you to review it before it "
                       "fades."),
        this));
    // The lambda holds its own copy of this guarded pointer. It turns null when the controller is
    // destroyed, so a later click does nothing instead of calling into a dead object.
    QPointer<OnboardingController> controller(inputs.controller);
    auto* start = new ObPrimaryButton(
        live, QStringLiteral("Get started"),
        [controller] {
            if (controller)
                controller->getStarted();
        },
        this);
    column->addSpacing(6);
    column->addWidget(start, 0, Qt::AlignHCenter);
}

// Lays out the headline, a two-row grid of labels and fields, a note and the button, then fills
// the fields. The labels and fields get the strip as parent, so they live and die with it.
LanguageScreen::LanguageScreen(const ScreenInputs& inputs, QWidget* parent)
    : OnboardingScreen(parent) {
    const auto& live = *inputs.palette;
    const auto& palette = live.palette();
    QPointer<OnboardingController> controller(inputs.controller);
    auto* column = screenColumn(this);
    column->addWidget(
        makeHeadline(palette, QStringLiteral("Which language are you learning?"), this));
    column->addWidget(makeLede(palette,
                               QStringLiteral("Pick the language you\u2019re learning, \n and the "
                                              "language Tarvelo explains words in."),
                               this));

    auto* strip = new QWidget(this);
    auto* grid = new QGridLayout(strip);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    auto* learningLabel = new QLabel(QStringLiteral("I\u2019m learning"), strip);
    applyTextStyle(learningLabel, palette.chrome(14, palette.ink));
    auto* learningRow = new QHBoxLayout;
    learningRow->setSpacing(6);
    learningRow->addWidget(new ObVeskMark(palette.accent, 14, {1, 1, 1}, strip));
    learningRow->addWidget(learningLabel);
    // The callback only tells the controller. Which choice is ticked is decided in refresh(), from
    // the preferences.
    _learning = new LanguageField(
        palette, palette.accent, QStringLiteral("Choose learning language"),
        [controller](const QString& code) {
            if (controller)
                controller->setLearningLanguage(code);
        },
        strip);
    // Taken from the visible label, so what a screen reader says cannot drift from what is on
    // screen.
    _learning->setAccessibleName(learningLabel->text());

    auto* explanationLabel = new QLabel(QStringLiteral("Explanations in"), strip);
    applyTextStyle(explanationLabel, palette.chrome(14, palette.success));
    auto* linesIcon = new QLabel(QStringLiteral("\u2261"), strip);
    applyTextStyle(linesIcon, palette.chrome(15, palette.success));
    auto* explanationRow = new QHBoxLayout;
    explanationRow->setSpacing(6);
    explanationRow->addWidget(linesIcon);
    explanationRow->addWidget(explanationLabel);
    _explanation = new LanguageField(
        palette, palette.success, QStringLiteral("Choose explanation language"),
        [controller](const QString& code) {
            if (!controller)
                return;
            // Following is a separate setting, not a language: without this branch "__follow__"
            // would be stored as the explanation language.
            if (code == kFollow)
                controller->setExplanationFollowsLearning();
            else
                controller->setExplanationLanguage(code);
        },
        strip);
    _explanation->setAccessibleName(explanationLabel->text());

    // Labels share column 0 and fields share column 1, which lines the two fields up although
    // their labels differ in width.
    grid->addLayout(learningRow, 0, 0);
    grid->addWidget(_learning, 0, 1);
    grid->addLayout(explanationRow, 1, 0);
    grid->addWidget(_explanation, 1, 1);
    column->addWidget(strip, 0, Qt::AlignHCenter);
    // One line under the fields: wrapped inside their grid it was cut to the grid's height.
    auto* note = new QLabel(
        QStringLiteral("Change any time in Settings; existing words re-fetch in the new language."),
        this);
    applyTextStyle(note, palette.chrome(12, palette.ink3));
    column->addWidget(note, 0, Qt::AlignHCenter);

    auto* next = new ObPrimaryButton(
        live, QStringLiteral("Continue"),
        [controller] {
            if (controller)
                controller->continueFromLanguage();
        },
        this);
    column->addSpacing(6);
    column->addWidget(next, 0, Qt::AlignHCenter);
    // Has to come after both fields are created, because refresh() uses _learning and _explanation
    // without checking them.
    refresh(inputs);
}

// Rebuilds both choice lists from the preferences. The text shown in a field is passed apart from
// the list, so a stored language that is not in the list still shows its name, with no row ticked.
void LanguageScreen::refresh(const ScreenInputs& inputs) {
    const app_core::LanguagePrefs& languages = inputs.controller->languages();
    QList<LanguageField::Choice> learning;
    for (const QString& code : kLearningLanguages)
        learning.append({code, langName(code), code == languages.learningLanguage});
    _learning->setChoices(langName(languages.learningLanguage), learning);

    // Following overrides the stored explanation language, so two rows are never ticked for one
    // setting. With follows true and "de" stored, only the first row is ticked and the field reads
    // "Same as learning language"; with follows false, the "de" row is ticked instead.
    const bool follows = languages.explanationFollowsLearning;
    QList<LanguageField::Choice> explanation{{kFollow, kSameAsLearning, follows}};
    for (const QString& code : kExplanationLanguages)
        explanation.append(
            {code, langName(code), !follows && code == languages.explanationLanguage});
    _explanation->setChoices(follows ? kSameAsLearning : langName(languages.explanationLanguage),
                             explanation);
}

} // namespace tarvelo::onboarding
