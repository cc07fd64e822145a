// The sections of the settings screen: which are shown, what each shows, and its rows.
#include "tarvelo/src/settings/outlined_button.h"
#include "tarvelo/src/settings/select_box.h"
#include "tarvelo/src/settings/settings_rows.h"
#include "tarvelo/src/settings/settings_screen.h"
#include "tarvelo/src/settings/status_colors.h"
#include "tarvelo/src/shortcut_route/shortcut_route_note.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/appearance_control.h"
#include "tarvelo_app_core/src/design/contrast.h"
#include "tarvelo_app_core/src/design/lang_name.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo::settings {
namespace {

using app_core::design::langName;
using app_core::design::OnboardingPalette;

// A status colour as text on a card: the same hue, lifted where the theme's card is dark.
QColor onCard(const QColor& status, const OnboardingPalette& palette) {
    return app_core::design::readableOn(status, palette.card);
}

// These lists are used twice: anyUnsaved tests the fields to decide whether the section shows a
// save notice, and the notice's Retry button sends the same fields. A field added to a section's
// rows belongs in its list too, or its failed change gets a pill but no notice and no retry.
const QList<SettingField> kLanguageFields{SettingField::Explanation, SettingField::Learning};
const QList<SettingField> kReminderFields{SettingField::ReminderEnabled,
                                          SettingField::ReminderTime};

// A stored choice is either a language code or the kFollowLearning marker. The marker is not a
// code, so it is caught before langName sees it. The closed box says "Same as learning", a shorter
// wording than the entry in its own list.
QString explanationLabel(const QString& choice) {
    return choice == QString::fromUtf16(kFollowLearning) ? QStringLiteral("Same as learning")
                                                         : langName(choice);
}

// Keeps the order of the codes, so the callers' lists set the order in the menu. The name is what
// the user reads; the code is what the select box hands to its callback, and so what gets stored.
QList<SelectBox::Choice> languageChoices(QStringList codes) {
    QList<SelectBox::Choice> choices;
    for (const QString& code : codes)
        choices << SelectBox::Choice{langName(code), code};
    return choices;
}

// The first character of the address in capitals, or a person mark, in an accent circle.
class Avatar : public QWidget {
public:
    // An empty letter is a valid input, used when the account has no address: it switches the
    // painting to the person mark and the accessible name to "person".
    Avatar(const OnboardingPalette& palette, QString letter, QWidget* parent)
        : QWidget(parent)
        , _palette(palette)
        , _letter(std::move(letter)) {
        setFixedSize(38, 38);
        setAccessibleName(_letter.isEmpty() ? QStringLiteral("person") : _letter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_palette.accent);
        painter.drawEllipse(rect());
        painter.setBrush(_palette.onAccent);
        // The mark is drawn from shapes that fit the fixed 38 pixel square. The head spans x 14 to
        // 24, so its centre is at 19, the middle. Chord angles count in sixteenths of a degree, so
        // 0 to 180 * 16 is the upper half of its ellipse: shoulders from y 21 to 30, where the
        // flat edge lies.
        if (_letter.isEmpty()) {
            painter.drawEllipse(QRectF(14, 9, 10, 10));
            painter.drawChord(QRectF(9, 21, 20, 18), 0, 180 * 16);
            return;
        }
        // The circle was filled with no pen so that it has no outline, but text is drawn with the
        // pen, so without this line the letter would not appear.
        painter.setPen(_palette.onAccent);
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, _letter);
    }

private:
    OnboardingPalette _palette;
    QString _letter;
};

// An empty optional compares unequal to every string, so a missing provider and an unknown one
// both end at the empty result. addAccountRows reads that as "no name to show" and uses its
// general sentence instead.
QString providerName(const std::optional<QString>& provider) {
    if (provider == QStringLiteral("apple"))
        return QStringLiteral("Apple");
    if (provider == QStringLiteral("google"))
        return QStringLiteral("Google");
    if (provider == QStringLiteral("email"))
        return QStringLiteral("Email");
    return {};
}

// Only for comparing states in stateOf, not for display. The dash stands for "no status" and can't
// be confused with a status, which is written as its enum number.
QString statusText(const std::optional<SaveStatus>& status) {
    return status ? QString::number(int(*status)) : QStringLiteral("-");
}

} // namespace

// There is no default case, so a compiler that warns about unhandled enum values points here when
// a Section is added. The same holds for the switches in stateOf and fill, which need a case for
// the new section as well.
QString SettingsScreen::titleOf(Section section) {
    switch (section) {
    case Section::Language:
        return QStringLiteral("Language");
    case Section::Permission:
        return QStringLiteral("Capture permission");
    case Section::Shortcuts:
        return QStringLiteral("Shortcuts");
    case Section::Account:
        return QStringLiteral("Account");
    case Section::Reminders:
        return QStringLiteral("Reminders");
    case Section::Appearance:
        return QStringLiteral("Appearance");
    case Section::YourWords:
        return QStringLiteral("Your words");
    case Section::GettingStarted:
        return QStringLiteral("Getting started");
    case Section::About:
        return QStringLiteral("About");
    }
    return {};
}

// Signed out there are seven sections, signed in nine: Reminders and YourWords are the two that
// need an account. addReminderRows relies on this, since it sends its changes to the controller
// without checking the sign-in itself.
QList<SettingsScreen::Section> SettingsScreen::wantedSections() const {
    if (!_deps.auth.signedIn())
        return {Section::Language,   Section::Permission,     Section::Shortcuts, Section::Account,
                Section::Appearance, Section::GettingStarted, Section::About};
    return {Section::Language,  Section::Permission,     Section::Shortcuts,
            Section::Account,   Section::Reminders,      Section::Appearance,
            Section::YourWords, Section::GettingStarted, Section::About};
}

// Builds the text that decides whether a card is filled again. Whatever a section's rows read has
// to be in its case here; a value left out would change without the card following. The text is
// compared and never shown, so enum numbers and 0 or 1 are enough.
QString SettingsScreen::stateOf(Section section) const {
    const bool signedIn = _deps.auth.signedIn();
    const SettingsController& c = *_controller;
    const auto status = [&](SettingField field) { return statusText(c.saveStatusOf(field)); };
    // The sign-in flag leads the state of every section, so signing in or out changes them all.
    // Several rows pick their wording, pills or widgets by it.
    QStringList state{QString::number(signedIn)};
    switch (section) {
    case Section::Language: {
        const Shown values = shown();
        state << values.explanation << values.learning.value_or(QStringLiteral("-"))
              << status(SettingField::Explanation) << status(SettingField::Learning);
        break;
    }
    case Section::Permission:
        // The capture shortcut's keys are part of this state because the permission rows quote
        // them. After a new combination is recorded, this card has to be filled again along with
        // the Shortcuts card.
        state << QString::number(int(c.permission())) << QString::number(c.checkingPermission())
              << c.shortcutFor(QStringLiteral("capture")).display;
        break;
    case Section::Shortcuts:
        // The route counts through its note text, the same text addShortcutRows tests before it
        // adds the note. Two routes with equal notes therefore don't cause a refill.
        state << QString::number(c.shortcutsLoading()) << c.shortcutLoadError().value_or(QString())
              << (c.shortcutRoute() ? shortcut_route::shortcutRouteNote(*c.shortcutRoute())
                                    : QStringLiteral("-"));
        // One group of five values per shortcut, in list order, so a new order, a finished save or
        // a cleared error each change the text.
        for (const TarveloShortcut& shortcut : c.shortcuts())
            state << shortcut.action << shortcut.title << shortcut.display
                  << QString::number(c.shortcutSaving(shortcut.action))
                  << c.shortcutErrorOf(shortcut.action).value_or(QString());
        break;
    case Section::Account:
        state << _backendProblem.value_or(QString());
        // The account can still be empty while signed in. Its address and provider join the state
        // only once it is there, so its arrival makes the text longer and the card is filled
        // again, even if both values are missing.
        if (const std::optional<api::Account>& account = _deps.auth.account(); signedIn && account)
            state << account->email.value_or(QString()) << account->provider.value_or(QString());
        break;
    case Section::Reminders: {
        const Shown values = shown();
        state << QString::number(values.remindersOn) << values.reminderTime
              << status(SettingField::ReminderEnabled) << status(SettingField::ReminderTime);
        break;
    }
    case Section::Appearance:
        state << QString::number(int(_deps.appearance.mode()));
        break;
    // The rows of these sections read nothing that changes while the screen is open, so the
    // sign-in flag alone is their state.
    case Section::YourWords:
    case Section::GettingStarted:
    case Section::About:
        break;
    }
    // A control character that ordinary text doesn't contain keeps the borders between values.
    // Joined with nothing, "ab" and "c" would give the same state as "a" and "bc", and that change
    // would be missed.
    return state.join(QChar(0x1f));
}

// Only appends rows, so the card has to be empty when it gets here; filling a card twice without
// clearing it would show each row twice.
void SettingsScreen::fill(Section section, SettingsCard& card) {
    switch (section) {
    case Section::Language:
        addLanguageRows(card);
        return;
    case Section::Permission:
        addPermissionRows(card);
        return;
    case Section::Shortcuts:
        addShortcutRows(card);
        return;
    case Section::Account:
        addAccountRows(card);
        return;
    case Section::Reminders:
        addReminderRows(card);
        return;
    case Section::Appearance:
        addAppearanceRows(card);
        return;
    case Section::YourWords:
        card.addRow(new LinkRow(_palette, QStringLiteral("Manage your saved words"),
                                QStringLiteral("Browse, search, and export your words in the "
                                               "Word Book."),
                                QStringLiteral("→"), [this] {
                                    // The row is offered only while signed in, but the page is
                                    // redrawn on a later turn after the sign-in changes. A click
                                    // can land in between, so the sign-in is checked again here.
                                    // The callback is optional, and calling an empty std::function
                                    // throws.
                                    if (_deps.openWordBook && _deps.auth.signedIn())
                                        _deps.openWordBook();
                                }));
        return;
    case Section::GettingStarted:
        card.addRow(new LinkRow(_palette, QStringLiteral("Get Started"),
                                QStringLiteral("Replay the welcome walkthrough — capture, save, "
                                               "and review."),
                                QStringLiteral("→"), [this] {
                                    // The callback defaults to empty, and an empty std::function
                                    // throws when called, so without one the row does nothing.
                                    if (_deps.onReplayOnboarding)
                                        _deps.onReplayOnboarding();
                                }));
        return;
    case Section::About:
        addAboutRows(card);
        return;
    }
}

void SettingsScreen::addAppearanceRows(SettingsCard& card) {
    // The callback keeps a guarded pointer to the controller instead of the screen, and becomes a
    // no-op once the controller is gone.
    QPointer<app_core::AppearanceController> appearance(&_deps.appearance);
    card.addRow(new SettingsRow(
        _palette,
        {.title = QStringLiteral("Theme"),
         .description = QStringLiteral("Match your system appearance, or keep Tarvelo always "
                                       "light or dark — saved on this computer."),
         .control =
             new app_core::design::AppearanceControl(PaletteWatch::live(), _deps.appearance.mode(),
                                                     [appearance](app_core::AppearanceMode mode) {
                                                         if (appearance)
                                                             appearance->setMode(mode);
                                                     })}));
}

// Returns the control itself when there is nothing to tell, otherwise a new box with the pill on
// the left and the control on the right. Callers must therefore put the returned widget in the
// row, not the control they passed in.
QWidget* SettingsScreen::withSavePill(QWidget* control, SettingField field, QWidget* parent) {
    // Signed-out choices go to the local language preferences and not through an account save, so
    // a status the controller may still hold is ignored then.
    const std::optional<SaveStatus> status =
        _deps.auth.signedIn() ? _controller->saveStatusOf(field) : std::nullopt;
    // An empty status differs from both values, so it takes this way out too. Any status other
    // than Queued or Failed also leaves the control bare.
    if (status != SaveStatus::Queued && status != SaveStatus::Failed)
        return control;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        status == SaveStatus::Failed
            ? makeSavePill(QStringLiteral("Not saved"), onCard(failureRed(), _palette), box)
            : makeSavePill(QStringLiteral("Queued"), onCard(warningAmber(), _palette), box));
    control->setParent(box);
    row->addWidget(control);
    return box;
}

// Expects that at least one of the fields is unsaved, which callers test with anyUnsaved: with no
// failure found it shows the queued wording without checking further. One failure decides for the
// group, so Explanation queued and Learning failed gives the red "Couldn’t save" notice.
QWidget* SettingsScreen::saveNotice(const QList<SettingField>& fields, QWidget* parent) {
    bool failed = false;
    for (SettingField field : fields)
        failed = failed || _controller->saveStatusOf(field) == SaveStatus::Failed;
    const QColor color = failed ? failureRed() : warningAmber();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(8);
    // Changes are kept and sent again only while this screen is open, so the notice says so.
    column->addWidget(
        failed ? makeNotice(_palette, color, QStringLiteral("⊘"),
                            QStringLiteral("Couldn’t save that change."),
                            QStringLiteral(" Your choice is kept while Settings is open — retry "
                                           "now, or change it again."),
                            box)
               : makeNotice(_palette, color, QStringLiteral("⚠"),
                            QStringLiteral("You’re offline — this change is queued."),
                            QStringLiteral(" It’s sent when you retry now or change it again "
                                           "while Settings is open."),
                            box));
    // The list is captured by value because the button outlives this call and the reference it
    // came from. Retry covers the whole group, queued fields as well as failed ones.
    auto* retry = new OutlinedButton(
        QStringLiteral("Retry now"), onCard(color, _palette), OutlinedButton::Look::Outlined,
        [this, fields] { _controller->retryUnsaved(fields); }, box);
    column->addWidget(retry, 0, Qt::AlignRight);
    return box;
}

void SettingsScreen::addLanguageRows(SettingsCard& card) {
    const bool signedIn = _deps.auth.signedIn();
    const Shown values = shown();
    // The first entry carries the kFollowLearning marker as its value instead of a language code.
    // The callback below has to recognise it before treating the value as a language.
    QList<SelectBox::Choice> explanationChoices{
        {QStringLiteral("Same as learning language"), QString::fromUtf16(kFollowLearning)}};
    // Nine languages to explain in, but only seven to learn below: Japanese and Korean are offered
    // for explanations alone.
    explanationChoices +=
        languageChoices({"en", "es", "de", "it", "fr", "pt", "zh-Hans", "ja", "ko"});
    auto* explanation = new SelectBox(_palette, explanationLabel(values.explanation),
                                      QStringLiteral("Choose explanation language"),
                                      explanationChoices, [this](const QString& value) {
                                          const bool follow =
                                              value == QString::fromUtf16(kFollowLearning);
                                          // The sign-in is read at the moment of the choice and
                                          // not taken from the local above, as it may have changed
                                          // since the rows were built. It decides where the choice
                                          // goes: to the account through the controller, or to the
                                          // local preferences. Following the learning language has
                                          // its own call on both sides, so the marker never passes
                                          // as a language code.
                                          if (_deps.auth.signedIn()) {
                                              if (follow)
                                                  _controller->setExplanationFollowsLearning();
                                              else
                                                  _controller->setExplanationLanguage(value);
                                          } else if (follow) {
                                              _deps.languagePrefs.setExplanationFollowsLearning();
                                          } else {
                                              _deps.languagePrefs.setExplanationLanguage(value);
                                          }
                                      });
    explanation->setObjectName(QStringLiteral("explanationLanguage"));
    explanation->setAccessibleName(QStringLiteral("Explanation language"));
    card.addRow(new SettingsRow(
        _palette, {.title = QStringLiteral("Explanation language"),
                   .description = QStringLiteral("The language Tarvelo explains words in."),
                   .control = withSavePill(explanation, SettingField::Explanation, nullptr)}));

    // With no learning language yet the box reads "Not set yet". That text is only a label and not
    // a choice, so once a language is picked this list offers no way back to unset.
    auto* learning = new SelectBox(
        _palette, values.learning ? langName(*values.learning) : QStringLiteral("Not set yet"),
        QStringLiteral("Choose learning language"),
        languageChoices({"en", "es", "de", "it", "fr", "pt", "zh-Hans"}),
        [this](const QString& value) {
            if (_deps.auth.signedIn())
                _controller->setLearningLanguage(value);
            else
                _deps.languagePrefs.setLearningLanguage(value);
        });
    learning->setObjectName(QStringLiteral("learningLanguage"));
    learning->setAccessibleName(QStringLiteral("Current learning language"));
    card.addRow(new SettingsRow(
        _palette, {.title = QStringLiteral("Current learning language"),
                   .description = QStringLiteral("The default target for new captures."),
                   .control = withSavePill(learning, SettingField::Learning, nullptr)}));

    // The section ends with exactly one notice: the save problem while there is one, otherwise the
    // general hint. The sign-in test matches withSavePill, so pills and notice appear under the
    // same condition.
    if (signedIn && _controller->anyUnsaved(kLanguageFields)) {
        card.addRow(saveNotice(kLanguageFields, nullptr));
    } else {
        card.addRow(makeNotice(_palette, infoSlate(), QStringLiteral("ⓘ"), QString(),
                               QStringLiteral("Existing explanations refresh in the new language "
                                              "as you open words. Changing the learning language "
                                              "only affects future captures."),
                               nullptr));
    }
}

void SettingsScreen::addPermissionRows(SettingsCard& card) {
    const SettingsController& c = *_controller;
    const QString captureKeys = c.shortcutFor(QStringLiteral("capture")).display;
    QLabel* pill = nullptr;
    // Each case has to set the pill, since it is used without a null check below. A running check
    // shows only while the answer is Unknown; when a known permission is checked again, the pill
    // keeps saying Off or Granted and doesn't flicker through "Checking…".
    switch (c.permission()) {
    case CapturePermission::Off:
        pill = makeSavePill(QStringLiteral("Off"), onCard(warningAmber(), _palette), nullptr);
        break;
    case CapturePermission::Granted:
        pill = makeSavePill(QStringLiteral("Granted"), onCard(grantedGreen(), _palette), nullptr);
        break;
    case CapturePermission::Unknown:
        pill = makeSavePill(c.checkingPermission() ? QStringLiteral("Checking…")
                                                   : QStringLiteral("Unknown"),
                            _palette.ink3, nullptr);
        break;
    }
    pill->setObjectName(QStringLiteral("permissionPill"));
    card.addRow(new SettingsRow(
        _palette, {.title = QStringLiteral("Screen capture"),
                   .description = QStringLiteral("Read by OCR only the instant you press ") +
                                  captureKeys + QStringLiteral(" — never in the background. "),
                   .control = pill}));

    // Copied into whichever button is built below and run after this function has returned, so it
    // captures the screen and none of the locals.
    const auto openSettings = [this] { _controller->openCaptureSettings(); };
    // Off gets rows of its own: first that copying a word still works, then a primary button for
    // granting the permission. The return keeps the quieter row at the end for Granted and
    // Unknown.
    if (c.permission() == CapturePermission::Off) {
        card.addRow(makeNotice(
            _palette, infoSlate(), QStringLiteral("ⓘ"),
            QStringLiteral("Clipboard mode is working."),
            QStringLiteral(" Select a word, copy it (Ctrl+C), then press ") + captureKeys +
                QStringLiteral(" — Tarvelo parses the word and its sentence for you. Enabling "
                               "screen capture just removes the copy step."),
            nullptr));
        card.addRow(new SettingsRow(
            _palette,
            {.title = QStringLiteral("Enable hotkey OCR"),
             .description = QStringLiteral("Grant screen capture in system settings → Privacy & "
                                           "Security, then return here."),
             .control = new app_core::design::ObPrimaryButton(
                 PaletteWatch::live(), QStringLiteral("Open system settings…"), openSettings)}));
        return;
    }
    QString description;
    if (c.permission() == CapturePermission::Granted)
        description = QStringLiteral("Need to change it? The system manages this permission in "
                                     "system settings.");
    else if (c.checkingPermission())
        description = QStringLiteral("Checking permission…");
    else
        description = QStringLiteral("Permission status is unavailable right now.");
    card.addRow(new SettingsRow(
        _palette,
        {.description = description,
         .control = new app_core::design::ObQuietButton(
             PaletteWatch::live(), QStringLiteral("Open system settings…"), openSettings)}));
}

void SettingsScreen::addShortcutRows(SettingsCard& card) {
    const SettingsController& c = *_controller;
    // The loading line, the shortcut rows and the load error don't exclude one another. Shortcuts
    // that are already known stay listed while a load runs or after one fails.
    if (c.shortcutsLoading()) {
        card.addRow(new SettingsRow(_palette, {.description = QStringLiteral("Loading shortcuts…"),
                                               .mutedDescription = true}));
    }
    for (const TarveloShortcut& shortcut : c.shortcuts()) {
        // The fallback for an action that isn't named below, so a new shortcut still gets a
        // complete row.
        QString description = QStringLiteral("Global shortcut");
        if (shortcut.action == QStringLiteral("capture"))
            description = QStringLiteral("Run capture from anywhere on your computer.");
        else if (shortcut.action == QStringLiteral("review"))
            description = QStringLiteral("Open Review from any app.");
        else if (shortcut.action == QStringLiteral("wordBook"))
            description = QStringLiteral("Open Word Book from any app.");
        const bool saving = c.shortcutSaving(shortcut.action);
        // The click handler keeps its own copy of the shortcut, because the loop's reference
        // points into the controller's list, which may be replaced before the click. The copy
        // stays current: a new title or new keys change stateOf, and the row is built again.
        auto* button = new OutlinedButton(saving ? QStringLiteral("Saving…") : shortcut.display,
                                          _palette.ink, OutlinedButton::Look::Outlined,
                                          [this, shortcut] { editShortcut(shortcut); });
        button->setObjectName(QStringLiteral("shortcut.") + shortcut.action);
        // Said as what it changes, then the keys it holds now.
        button->setAccessibleName(
            QStringLiteral("%1 shortcut, %2").arg(shortcut.title, button->text()));
        button->setLabelFont(_palette.mono(_palette.ink, 13).font);
        // Blocks a second edit of the same shortcut while its save is running. The other shortcuts
        // stay usable.
        button->setEnabled(!saving);
        QLabel* error = nullptr;
        // Without an error the label stays null and the row has nothing under its control. The
        // width limit makes a long message wrap beneath the button instead of stretching the row.
        if (const auto text = c.shortcutErrorOf(shortcut.action)) {
            error =
                wrappedLabel(*text, _palette.chrome(12, onCard(failureRed(), _palette)), nullptr);
            error->setAlignment(Qt::AlignRight);
            error->setMaximumWidth(220);
            error->setObjectName(QStringLiteral("shortcutError.") + shortcut.action);
        }
        card.addRow(new SettingsRow(_palette, {.title = shortcut.title,
                                               .description = description,
                                               .control = button,
                                               .underControl = error}));
    }
    // A route can have an empty note, which would leave a blank padded row, so the text is tested
    // before the widget is made.
    if (c.shortcutRoute() && !shortcut_route::shortcutRouteNote(*c.shortcutRoute()).isEmpty()) {
        auto* note = new shortcut_route::ShortcutRouteNote;
        note->setContentsMargins(0, 12, 0, 12);
        app_core::design::applyTextStyle(note, _palette.chrome(12.5, _palette.ink2));
        note->setRoute(c.shortcutRoute());
        card.addRow(note);
    }
    if (const auto& failure = c.shortcutLoadError()) {
        card.addRow(makeNotice(_palette, warningAmber(), QStringLiteral("⚠"), QString(), *failure,
                               nullptr));
    }
}

// Called only when no block is kept. The screen is its first parent, which gives it an owner until
// addAccountRows puts it into the card.
QWidget* SettingsScreen::buildSignedOutBlock() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    column->addWidget(makeNotice(
        _palette, infoSlate(), QStringLiteral("ⓘ"), QStringLiteral("You’re signed out."),
        QStringLiteral(" Sync and review are paused. Anything you capture now stays on this "
                       "computer — after you sign in, you can sync it to your account whenever "
                       "you like."),
        block));
    auto* line = wrappedLabel(QStringLiteral("Sign in with one provider to sync your Word Book and "
                                             "review across devices."),
                              _palette.chrome(12.5, _palette.ink3), block);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    auto* signInPanel = new app_core::auth::SignInPanel(PaletteWatch::live(), _deps.auth, block);
    signInPanel->setFixedWidth(app_core::auth::SignInPanel::kMaxWidth);
    column->addWidget(signInPanel, 0, Qt::AlignHCenter);
    return block;
}

void SettingsScreen::addAccountRows(SettingsCard& card) {
    if (_backendProblem)
        card.addRow(
            makeNotice(_palette, failureRed(), QStringLiteral("⊘"), *_backendProblem, {}, nullptr));
    if (!_deps.auth.signedIn()) {
        // Built on first need and then used again, so what was typed into the sign-in panel is
        // still there when the card is refilled. It has to be taken out of the card before the
        // rows are cleared, or it would be deleted with them.
        if (!_signedOutBlock)
            _signedOutBlock = buildSignedOutBlock();
        card.addRow(_signedOutBlock);
        return;
    }
    const std::optional<api::Account>& account = _deps.auth.account();
    // An empty address counts as no address. The title then falls back to "Signed in" and the
    // avatar to the person mark; an address starting with "k" gives the letter "K".
    const std::optional<QString> email =
        account && account->email && !account->email->isEmpty() ? account->email : std::nullopt;
    const QString provider = account ? providerName(account->provider) : QString();
    auto* identity = new QWidget;
    auto* row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Avatar(_palette, email ? email->left(1).toUpper() : QString(), identity));
    // Signing out changes the state this card is built from. The screen redraws on a later turn,
    // so the button isn't deleted while its own click is still being handled.
    QPointer<app_core::auth::AuthController> auth(&_deps.auth);
    auto* details = new SettingsRow(
        _palette,
        {.title = email.value_or(QStringLiteral("Signed in")),
         .description = provider.isEmpty()
                            ? QStringLiteral("Your Word Book and review are saved to your account.")
                            : QStringLiteral("Signed in with ") + provider +
                                  QStringLiteral(" · synced across your devices"),
         .control =
             new app_core::design::ObQuietButton(PaletteWatch::live(), QStringLiteral("Sign out"),
                                                 [auth] {
                                                     if (auth)
                                                         auth->signOut();
                                                 })},
        identity);
    row->addWidget(details, 1);
    card.addRow(identity);

    auto* remove =
        new OutlinedButton(QStringLiteral("Delete…"), onCard(failureRed(), _palette),
                           OutlinedButton::Look::Outlined, [this] { openDeleteDialog(); });
    remove->setObjectName(QStringLiteral("deleteAccount"));
    card.addRow(new SettingsRow(
        _palette, {.title = QStringLiteral("Delete account & data"),
                   .description = QStringLiteral("Permanently erases your words, contexts, and "
                                                 "review history. This can’t be undone."),
                   .mutedDescription = true,
                   .titleColor = onCard(failureRed(), _palette),
                   .control = remove}));
}

void SettingsScreen::addReminderRows(SettingsCard& card) {
    const Shown values = shown();
    // The guarded pointer turns null when the switch is destroyed, so this runs the first time and
    // again after such a loss. A new switch starts at the current value; only a kept one has an
    // old value to slide from.
    if (!_reminderToggle) {
        _reminderToggle = new ToggleSwitch(_palette, values.remindersOn,
                                           [this](bool on) { _controller->setRemindersOn(on); });
        _reminderToggle->setObjectName(QStringLiteral("reminderToggle"));
        _reminderToggle->setAccessibleName(QStringLiteral("Daily review reminder"));
    }
    // Set after the tap on the kept switch, the new value slides the knob over.
    _reminderToggle->setChecked(values.remindersOn);
    ToggleSwitch* toggle = _reminderToggle;
    card.addRow(new SettingsRow(
        _palette, {.title = QStringLiteral("Daily review reminder"),
                   .description = values.remindersOn
                                      ? QStringLiteral("A nudge to clear your due cards.")
                                      : QStringLiteral("Off — no daily nudge. Turn this on to set "
                                                       "a time."),
                   .control = withSavePill(toggle, SettingField::ReminderEnabled, nullptr)}));
    // Qt hides a widget when its parent changes, and the kept switch has just moved into a new
    // row, so it must be shown again. This comes after addRow because showing a widget without a
    // parent opens it as a window of its own.
    toggle->show();

    auto* time = new OutlinedButton(values.reminderTime, _palette.ink,
                                    OutlinedButton::Look::Outlined, [this] { openTimePicker(); });
    time->setObjectName(QStringLiteral("reminderTime"));
    time->setLabelFont(_palette.mono(_palette.ink, 13).font);
    time->setMinimumWidth(92);
    // With reminders off the stored time stays visible but can't be changed, and the row is dimmed
    // to match. The button is made anew on each refill, so its label and enabled state need no
    // later update.
    time->setEnabled(values.remindersOn);
    card.addRow(new SettingsRow(
        _palette,
        {.title = QStringLiteral("Reminder time"),
         .description = values.remindersOn ? QStringLiteral("Default 20:00, your local time")
                                           : QStringLiteral("Re-enables when the reminder is on"),
         .mutedDescription = true,
         .control = withSavePill(time, SettingField::ReminderTime, nullptr),
         .dimmed = !values.remindersOn}));
    // Needs no sign-in test, unlike the language notice: wantedSections lists this section only
    // while signed in.
    if (_controller->anyUnsaved(kReminderFields))
        card.addRow(saveNotice(kReminderFields, nullptr));
}

void SettingsScreen::addAboutRows(SettingsCard& card) {
    // The paths are pages of the site in siteUrl, and the last row uses the site's host name as
    // its title, so a different site address changes that label without an edit here.
    const struct {
        QString title;
        QString path;
    } links[] = {
        {QStringLiteral("Privacy Policy"), QStringLiteral("/legal/privacy-policy")},
        {QStringLiteral("Terms of Service"), QStringLiteral("/legal/terms")},
        {QStringLiteral("Contact support"), QStringLiteral("/contact")},
        {_deps.siteUrl.host(), QStringLiteral("/")},
    };
    for (const auto& link : links) {
        // The handler needs its own copy of the path, since the table is a local that is gone by
        // the time a link is clicked.
        const QString path = link.path;
        card.addRow(new LinkRow(_palette, link.title, QString(), QStringLiteral("↗"),
                                [this, path] { openLink(path); }));
    }
}

} // namespace tarvelo::settings
