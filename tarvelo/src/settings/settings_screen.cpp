/*
 * Shows the settings page and keeps it in step with the sign-in, the appearance, the language
 * preferences and the SettingsController. Their change signals all lead to scheduleRebuild, which
 * gathers them into one rebuild on a later turn of the event loop. That rebuild makes a whole new
 * page at first and after a palette change; otherwise it compares each card's state text and
 * refills just the cards that differ. The sign-in block and the reminder switch survive a refill,
 * so they are moved out before the widgets around them are deleted. Work that waits for an answer
 * holds a QPointer and checks it before touching the screen again.
 */
#include "tarvelo/src/settings/settings_screen.h"

#include "tarvelo/src/settings/delete_account_dialog.h"
#include "tarvelo/src/settings/reminder_time.h"
#include "tarvelo/src/settings/settings_rows.h"
#include "tarvelo/src/settings/settings_skeleton.h"
#include "tarvelo/src/settings/time_picker_dialog.h"
#include "tarvelo/src/surface_hosts/close_keys.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_api/src/errors.h"
#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/surface_header.h"
#include "tarvelo_app_core/src/detached_task.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvelo::settings {

namespace {

// The text holds non-ASCII signs in a plain char literal, so it has to be read with fromUtf8.
constexpr const char* kDataCredits =
    "Explanations: senses from WordNet 3.0, © 2006 Princeton University, under the WordNet "
    "licence; origins from the GNU Collaborative International Dictionary of English (GPL); "
    "readings by eSpeak NG (GPL 3); translations from FreeDict (GPL 2 or later; English–German "
    "GPL 3 or later).";

} // namespace

using app_core::auth::AuthController;

// A free function with its own copies, so a save in flight does not depend on the screen that
// started it. When nobody is signed in it returns normally, and the caller sees no failure.
QCoro::Task<void> saveAccountChange(QPointer<AuthController> auth, api::TarveloApi* api,
                                    api::TarveloApi::AccountChanges changes) {
    if (!auth || !auth->signedIn())
        co_return;
    // The epoch is noted before the wait and compared after it: if it was 3 at sending and is 4 on
    // return, the answer belongs to an earlier sign-in and is not applied.
    const int epoch = auth->epoch();
    std::optional<api::Account> account;
    try {
        account = co_await api->updateAccount(std::move(changes));
    } catch (const api::ApiException& e) {
        // A 401 means the session is no longer accepted, so the user is signed out. That runs
        // detached because the exception still has to reach the controller, which tells a refusal
        // from an update that never arrived.
        if (e.status() == 401 && auth)
            app_core::runDetached(auth->signOut(), QStringLiteral("signing out"));
        throw;
    }
    if (auth && auth->epoch() == epoch && auth->signedIn())
        auth->applyAccount(std::move(*account));
}

SettingsScreen::SettingsScreen(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _palette(PaletteWatch::live().palette()) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("settings"));
    connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this, [this] {
        _palette = PaletteWatch::live().palette();
        _paletteChanged = true;
        scheduleRebuild();
    });
    // The save callback captures these two instead of the screen; the QPointer turns null if the
    // controller it watches is destroyed.
    QPointer<AuthController> auth(&_deps.auth);
    api::TarveloApi* api = &_deps.api;
    _controller = std::make_unique<SettingsController>(SettingsController::Callbacks{
        .hasScreenRecordingPermission = _deps.hasScreenRecordingPermission,
        .openScreenRecordingSettings = _deps.openScreenRecordingSettings,
        .saveAccount =
            [auth, api](api::TarveloApi::AccountChanges changes) {
                return saveAccountChange(auth, api, std::move(changes));
            },
        .loadShortcuts = _deps.loadShortcuts,
        .saveShortcut = _deps.saveShortcut,
        .loadShortcutRoute = _deps.loadShortcutRoute,
    });
    // The controller starts at epoch 0, so it gets the real one before any setting can be changed
    // here.
    _controller->setAccountEpoch(_deps.auth.epoch());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the window's width; it never scrolls sideways.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_scroll);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(24, 0, 24, 32);
    _column->setSpacing(20);
    _scroll->setWidget(content);
    outer->addWidget(_scroll);

    // This stretch stays last and takes the spare height; the header and the sections are inserted
    // above it at 0 and 1.
    _column->addStretch();

    // The epoch is passed on with each change of the sign-in, so by the time the rebuild runs,
    // shown() no longer finds overrides of an earlier account.
    connect(&_deps.auth, &AuthController::changed, this, [this] {
        _controller->setAccountEpoch(_deps.auth.epoch());
        scheduleRebuild();
    });
    connect(&_deps.appearance, &app_core::AppearanceController::changed, this,
            &SettingsScreen::scheduleRebuild);
    connect(&_deps.languagePrefs, &app_core::LanguagePrefsController::changed, this,
            &SettingsScreen::scheduleRebuild);
    connect(_controller.get(), &SettingsController::changed, this,
            &SettingsScreen::scheduleRebuild);
    rebuild();
}

// After dispose() the controller emits nothing more, so an answer arriving late cannot ask a dying
// screen for a rebuild.
SettingsScreen::~SettingsScreen() {
    _controller->dispose();
}

// Focus is taken on each show, so that the close key reaches this widget, and the backend is asked
// again each time. The other loads run once per screen. None of the tasks is awaited: each runs on
// by itself and reports through a change signal or scheduleRebuild.
void SettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    checkBackend();
    if (_started)
        return;
    _started = true;
    _controller->refreshPermission();
    _controller->refreshShortcuts();
    _deps.auth.refreshAccount();
    loadVersion();
}

QCoro::Task<void> SettingsScreen::loadVersion() {
    QPointer<SettingsScreen> self(this);
    const std::optional<app_core::AppVersionInfo> version =
        co_await app_core::tarveloAppVersion(_deps.versionLookup);
    // The screen may be gone after the wait, so self is tested before any member. Without a
    // version the page simply has no version line.
    if (!self || !version)
        co_return;
    _versionLabel = version->label();
    scheduleRebuild();
}

QCoro::Task<void> SettingsScreen::checkBackend() {
    QPointer<SettingsScreen> self(this);
    std::optional<QString> problem;
    try {
        co_await _deps.api.checkBackend();
    } catch (const api::BackendUnavailable& unavailable) {
        problem = unavailable.message();
    }
    // The same answer as before, including no problem twice in a row, costs no rebuild. An empty
    // answer after a problem does pass, and so clears it.
    if (!self || problem == _backendProblem)
        co_return;
    _backendProblem = problem;
    scheduleRebuild();
}

bool SettingsScreen::event(QEvent* event) {
    // Taken before the window's own Ctrl+W action can hide the window with this page on it.
    if (event->type() == QEvent::ShortcutOverride && isCloseKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the key on as an ordinary key press instead of
        // running the shortcut; keyPressEvent then closes the page.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SettingsScreen::keyPressEvent(QKeyEvent* event) {
    if (!isCloseKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    close();
}

// Hides QWidget::close for callers that hold a SettingsScreen. It only tells the owner, who
// decides what becomes of the widget.
void SettingsScreen::close() {
    if (_deps.onClose)
        _deps.onClose();
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSections();
}

void SettingsScreen::fitSections() {
    if (!_sections)
        return;
    // The cards fill the page between its margins, beside the vertical scroll bar whether
    // or not it shows yet, up to their widest.
    const int room = width() - 48 - _scroll->verticalScrollBar()->sizeHint().width();
    // The sections sit in the column with an alignment, which would leave them at their size hint,
    // so the minimum is what widens them. With a 14 wide scroll bar, a width of 800 gives 738,
    // 1200 gives 900 instead of 1138, and 300 gives 360 instead of 238.
    _sections->setMinimumWidth(qMin(900, qMax(360, room)));
}

// Several changes in one turn lead to a single rebuild. The delay also lets a control finish its
// own signal before the rebuild may delete it.
void SettingsScreen::scheduleRebuild() {
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so that a change raised during the rebuild schedules another
        // one.
        _rebuildPending = false;
        rebuild();
    });
}

// The values the page displays. Signed out, they are the local language preferences with reminders
// off. Signed in, a change made on this screen comes before the account's value, and that before
// the default, so a choice shows at once while its save is still under way.
SettingsScreen::Shown SettingsScreen::shown() const {
    const SettingsController& c = *_controller;
    if (!_deps.auth.signedIn()) {
        const app_core::LanguagePrefs& prefs = _deps.languagePrefs.prefs();
        return {prefs.explanationFollowsLearning ? QString::fromUtf16(kFollowLearning)
                                                 : prefs.explanationLanguage,
                prefs.learningLanguage, false, QStringLiteral("20:00")};
    }
    const std::optional<api::Account>& account = _deps.auth.account();
    // Following the learning language is tested before the stored code: an account that has the
    // flag and "de" shows as following, and one with neither shows "en".
    QString explanation = QStringLiteral("en");
    if (c.explanationOverride())
        explanation = *c.explanationOverride();
    else if (account && account->explanationFollowsLearning)
        explanation = QString::fromUtf16(kFollowLearning);
    else if (account && !account->explanationLanguage.isEmpty())
        explanation = account->explanationLanguage;
    const std::optional<QString> learning =
        c.learningOverride() ? c.learningOverride()
                             : (account ? account->learningLanguage : std::optional<QString>());
    // An override of false still wins over an account with reminders on; without an account the
    // fallback is false.
    const bool on = c.remindersOnOverride().value_or(account && account->reminderEnabled);
    QString time = QStringLiteral("20:00");
    if (c.reminderTimeOverride())
        time = *c.reminderTimeOverride();
    else if (account && account->reminderTime)
        time = *account->reminderTime;
    return {explanation, learning, on, time};
}

// The cards and labels took their colours when they were made, so a new palette needs a whole new
// page.
void SettingsScreen::rebuild() {
    if (!_sections || _paletteChanged) {
        _paletteChanged = false;
        rebuildPage();
        return;
    }
    refreshSections();
}

void SettingsScreen::rebuildPage() {
    // The rebuilt page stays where the reader was, once it is laid out.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QTimer::singleShot(0, _scroll, [scroll = QPointer<QScrollArea>(_scroll), scrolled] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrolled);
    });
    // The sign-in block moves into the new page with the focus it holds: a rebuild while
    // the reader types an address or a code must not take their keys away.
    QPointer<QWidget> signInFocus;
    if (_signedOutBlock && _signedOutBlock->isAncestorOf(QApplication::focusWidget())) {
        signInFocus = QApplication::focusWidget();
        // Hidden with the focus, the block would hand it to the next widget, and the page
        // would scroll to that one.
        signInFocus->clearFocus();
    }
    // The switch takes the new colours with the new page; it has nothing to slide across.
    delete _reminderToggle;
    if (_sections) {
        // The kept widgets leave first; still inside, they would be deleted along with the old
        // page.
        detachKeptWidgets(_sections);
        _sections->hide();
        _sections->deleteLater();
    }
    if (_header) {
        _header->hide();
        _header->deleteLater();
    }
    // Cards, skeleton and version line are children of the old sections and go with them.
    // Forgetting them here keeps refreshSections from deleting or reusing them.
    _shownSections.clear();
    _skeleton = nullptr;
    _versionLine = nullptr;
    auto palette = QPalette(_scroll->widget()->palette());
    palette.setColor(QPalette::Window, _palette.background);
    _scroll->widget()->setPalette(palette);
    _scroll->widget()->setAutoFillBackground(true);

    _header = new app_core::design::SurfaceHeader(
        PaletteWatch::live(), {}, {}, QStringLiteral("Settings"), nullptr, _scroll->widget());
    _column->insertWidget(0, _header);

    _sections = new QWidget(_scroll->widget());
    _sections->setMaximumWidth(900);
    _cardColumn = new QVBoxLayout(_sections);
    _cardColumn->setContentsMargins(0, 0, 0, 0);
    _cardColumn->setSpacing(22);
    // The old header and sections are still in the column, hidden until the event loop deletes
    // them; inserting at 0 and 1 puts the new ones above.
    _column->insertWidget(1, _sections, 0, Qt::AlignHCenter | Qt::AlignTop);
    fitSections();
    refreshSections();
    if (signInFocus && _sections->isAncestorOf(signInFocus)) {
        // A widget inside a hidden parent cannot take the keys yet, so the new sections are shown
        // before the focus goes back.
        _sections->show();
        signInFocus->setFocus(Qt::OtherFocusReason);
    }
}

// Brings the cards in line with the current state. Signed in with the account not yet loaded, the
// page holds no cards, just the skeleton.
void SettingsScreen::refreshSections() {
    if (_deps.auth.signedIn() && !_deps.auth.account()) {
        detachSignInBlock(_sections);
        for (const ShownSection& shown : _shownSections)
            delete shown.card;
        _shownSections.clear();
        delete _versionLine;
        _versionLine = nullptr;
        if (!_skeleton) {
            _skeleton = new SettingsSkeleton(_palette, _sections);
            _cardColumn->addWidget(_skeleton);
        }
        return;
    }
    // The skeleton has to leave the layout first, since the cards are placed by index from 0.
    delete _skeleton;
    _skeleton = nullptr;

    const QList<Section> wanted = wantedSections();
    std::vector<ShownSection> kept;
    for (const ShownSection& shown : _shownSections) {
        if (wanted.contains(shown.section)) {
            kept.push_back(shown);
        } else {
            // A switch that goes with its section has nothing left to slide.
            detachSignInBlock(shown.card);
            delete shown.card;
        }
    }
    // Goes through the wanted order and moves only what is out of place. With A and C shown and A,
    // B, C wanted, A stays at 0, B is made and inserted at 1, and C is then already at 2.
    std::vector<ShownSection> next;
    for (int i = 0; i < wanted.size(); ++i) {
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const ShownSection& shown) {
            return shown.section == wanted[i];
        });
        // A new section has no state yet, which equals no text, not even an empty one, so
        // refillCard is sure to fill it.
        ShownSection shown =
            found != kept.end() ? *found : ShownSection{wanted[i], nullptr, std::nullopt};
        if (!shown.card)
            shown.card = new SettingsCard(_palette, titleOf(wanted[i]), _sections);
        if (_cardColumn->indexOf(shown.card) != i)
            _cardColumn->insertWidget(i, shown.card);
        // `shown` is a copy and refillCard writes the new state into it, so it joins the list only
        // afterwards.
        refillCard(shown);
        shown.card->show();
        next.push_back(shown);
    }
    _shownSections = std::move(next);
    refreshVersionLine();
}

void SettingsScreen::refillCard(ShownSection& shown) {
    const QString state = stateOf(shown.section);
    // An equal state leaves the card untouched. Whatever fill() draws from must therefore show in
    // stateOf(), or the card would go stale.
    if (state == shown.state)
        return;
    shown.state = state;
    // A control about to go must not hand the focus on: the page would scroll to the next.
    QPointer<QWidget> focus = QApplication::focusWidget();
    const bool focusInCard = focus && shown.card->isAncestorOf(focus);
    if (focusInCard) {
        // The screen itself holds the focus meanwhile, so the close key keeps working.
        focus->clearFocus();
        setFocus(Qt::OtherFocusReason);
    }
    detachKeptWidgets(shown.card);
    // The cleared rows stay children of the card, hidden, until the event loop deletes them. That
    // is why the check after the refill also asks for visibility: it tells them from a kept
    // control.
    shown.card->clearRows();
    fill(shown.section, *shown.card);
    // A kept control (the reminder switch) takes its focus back; the rows that went do not.
    if (focusInCard && focus && shown.card->isAncestorOf(focus) && focus->isVisibleTo(shown.card))
        focus->setFocus(Qt::OtherFocusReason);
}

// Parks the kept widgets on the screen, hidden but owned, until they are placed again. A widget
// that is not inside `from` is left where it is.
void SettingsScreen::detachKeptWidgets(QWidget* from) {
    detachSignInBlock(from);
    if (_reminderToggle && from->isAncestorOf(_reminderToggle)) {
        _reminderToggle->hide();
        _reminderToggle->setParent(this);
    }
}

void SettingsScreen::detachSignInBlock(QWidget* from) {
    if (_signedOutBlock && from->isAncestorOf(_signedOutBlock)) {
        _signedOutBlock->hide();
        _signedOutBlock->setParent(this);
    }
}

// Until the version is known, neither this line nor the credits appear.
void SettingsScreen::refreshVersionLine() {
    if (!_versionLabel)
        return;
    const QString text = QStringLiteral("Tarvelo ") + *_versionLabel;
    auto* line = qobject_cast<QLabel*>(_versionLine);
    if (!line) {
        line = wrappedLabel(text, _palette.mono(_palette.ink3, 12), _sections);
        line->setAlignment(Qt::AlignHCenter);
        _versionLine = line;
    }
    line->setText(text);
    // Added at the end, while refreshSections inserts the cards by index from the front, so the
    // line stays below them.
    if (_cardColumn->indexOf(line) < 0)
        _cardColumn->addWidget(line);
    // The explanations' sources, credited as their licences ask, beside the version.
    auto* credits = _sections->findChild<QLabel*>(QStringLiteral("dataCredits"));
    // Looked up in the current sections by name, so a rebuilt page makes its own label.
    if (!credits) {
        credits = wrappedLabel(QString::fromUtf8(kDataCredits), _palette.mono(_palette.ink3, 11),
                               _sections);
        credits->setObjectName(QStringLiteral("dataCredits"));
        credits->setAlignment(Qt::AlignHCenter);
    }
    if (_cardColumn->indexOf(credits) < 0)
        _cardColumn->addWidget(credits);
}

void SettingsScreen::pickReminderTime(QTime picked) {
    _controller->setReminderTime(reminderTimeText(picked));
}

// Shows a dialog through the modal host and closes it when it asks. Either may be gone by then, so
// both are held by QPointer. A new kind of dialog that can ask to close needs its own branch here.
void SettingsScreen::present(QWidget* dialog) {
    QPointer<ModalHost> modals(&_deps.modals);
    QPointer<QWidget> shown(dialog);
    const auto closeIt = [modals, shown] {
        if (modals && shown)
            modals->close(shown);
    };
    if (auto* picker = qobject_cast<TimePickerDialog*>(dialog))
        connect(picker, &TimePickerDialog::closeRequested, picker, closeIt);
    else if (auto* deletion = qobject_cast<DeleteAccountDialog*>(dialog))
        connect(deletion, &DeleteAccountDialog::closeRequested, deletion, closeIt);
    // Not awaited: the dialog reports its outcome through its own signals.
    app_core::runDetached(modals->present(dialog), QStringLiteral("showing a dialog"));
}

void SettingsScreen::openTimePicker() {
    if (!shown().remindersOn)
        return;
    auto* picker =
        new TimePickerDialog(PaletteWatch::live(), reminderPickerStart(shown().reminderTime));
    // The connection lives as long as the picker, which may outlast this screen, so the screen is
    // checked before the time is passed on.
    QPointer<SettingsScreen> self(this);
    connect(picker, &TimePickerDialog::picked, picker, [self](QTime time) {
        if (self)
            self->pickReminderTime(time);
    });
    present(picker);
}

void SettingsScreen::openDeleteDialog() {
    present(new DeleteAccountDialog(PaletteWatch::live(), _deps.auth));
}

// A failed recording counts as a cancelled one and changes nothing. The shortcut is taken by value
// because it is read again after the wait.
QCoro::Task<void> SettingsScreen::editShortcut(TarveloShortcut shortcut) {
    if (!_deps.recordShortcut)
        co_return;
    QPointer<SettingsScreen> self(this);
    std::optional<TarveloShortcut> recorded;
    try {
        auto recording = _deps.recordShortcut(shortcut);
        recorded = co_await std::move(recording);
    } catch (...) {
    }
    if (!self || !recorded)
        co_return;
    // The action comes from the shortcut being edited and only the combination from the recording;
    // a refusal ends up as the action's error text.
    co_await _controller->setShortcut(shortcut.action, recorded->key, recorded->modifiers);
}

// All trailing slashes of the base are cut, so `path` has to begin with one: "site/" and "/terms"
// give "site/terms".
void SettingsScreen::openLink(const QString& path) {
    QString base = _deps.siteUrl.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    app_core::tarveloOpenExternal(_deps.urlOpener, QUrl(base + path));
}

} // namespace tarvelo::settings
