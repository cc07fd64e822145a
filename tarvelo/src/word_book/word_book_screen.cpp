/*
 * Draws the saved words as a searchable list and keeps it in step with the controller and the
 * sign-in state. Signals from either end up in refresh(), which sets the header, toolbar and
 * banners and picks one body page; the list page goes through refreshRows(), which reuses row
 * widgets by word id. Scrolling raises _wantedRows and refreshes again, and a zero timer then
 * fetches sentences for rows near the view. _refreshing and _refreshAgain fold nested calls into
 * one loop. Coroutines that go on after an await first check that the screen still exists.
 */
#include "tarvelo/src/word_book/word_book_screen.h"

#include "tarvelo/src/export/export_button.h"
#include "tarvelo/src/export/export_dialog.h"
#include "tarvelo/src/surface_hosts/close_keys.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tarvelo/src/word_book/card_measures.h"
#include "tarvelo/src/word_book/delete_with_undo.h"
#include "tarvelo/src/word_book/page_button.h"
#include "tarvelo/src/word_book/recently_deleted_route.h"
#include "tarvelo/src/word_book/sign_in_dialog.h"
#include "tarvelo/src/word_book/word_book_bodies.h"
#include "tarvelo/src/word_book/word_book_row.h"
#include "tarvelo/src/word_book/word_detail_route.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/surface_header.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;

using app_core::WordBookPhase;
using app_core::design::OnboardingPalette;

namespace {

// Rows are built in batches as the list scrolls towards its end.
constexpr int kRowBatch = 40;
// How close to the end of the list, in pixels, the next batch is built.
constexpr int kBuildAhead = 600;
// Sentences asked for at once, and how far beyond the view a row counts as in view.
constexpr int kSentenceFetches = 4;
constexpr int kSentenceLookAhead = 200;
constexpr int kSearchWidth = 220;

// The pixmap is 32 device pixels at ratio 2, so drawing coordinates run from 0 to 16: the lens
// spans 2.5 to 10.5 and the handle ends at 13.5.
QIcon searchIcon(const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    return QIcon(pixmap);
}

QIcon clearIcon(const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(pixmap);
}

// A search wins over the other wordings: 3 shown of 12 gives "3 of 12", signed in or not. Without
// one only the total counts, so a single word while signed out reads "1 word and phrase · on this
// device".
QString countText(std::size_t shown, std::size_t total, bool queried, bool signedIn) {
    if (queried)
        return QStringLiteral("%1 of %2").arg(shown).arg(total);
    QString text = total == 1 ? QStringLiteral("1 word and phrase")
                              : QStringLiteral("%1 words and phrases").arg(total);
    if (!signedIn)
        text += QStringLiteral(" · on this device");
    return text;
}

// Expects at least 1, which showSyncBanner() ensures before refresh() asks for the text.
QString syncBannerText(int pending) {
    if (pending == 1)
        return QStringLiteral("1 word on this device isn’t in your account yet — sync to back "
                              "them up and start reviewing.");
    return QStringLiteral("%1 words on this device aren’t in your account yet — sync to back "
                          "them up and start reviewing.")
        .arg(pending);
}

// A positive count wins over an error, so 2 words synced with an error set still reports the 2.
// Only at 0 does the error's own text show, or the general one when there is none.
QString syncResultText(int synced, const std::optional<QString>& error) {
    if (synced == 1)
        return QStringLiteral("Synced 1 word to your account.");
    if (synced > 1)
        return QStringLiteral("Synced %1 words to your account.").arg(synced);
    return error.value_or(QStringLiteral("Couldn’t sync your words — try again."));
}

// A one-line panel in the accent tint: the pre-login and sync banners.
QWidget* banner(QWidget* parent, QLabel*& text, app_core::design::ObPrimaryButton* button) {
    auto* panel = new QWidget(parent);
    // An alert: a screen reader speaks its text as it shows.
    app_core::design::makeAccessibleControl(panel, QAccessible::AlertMessage, {});
    // Handed back through the reference, so the caller's field points at a label the panel owns.
    text = new QLabel(panel);
    text->setWordWrap(true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(text, 1);
    // The button is made without a parent; from here on the panel owns it.
    button->setParent(panel);
    row->addWidget(button, 0, Qt::AlignVCenter);
    // Without this the tint that styleBanner() puts in the Window role would not be painted.
    panel->setAutoFillBackground(true);
    return panel;
}

void styleBanner(QWidget* panel, QLabel* text, const OnboardingPalette& palette) {
    QPalette colors = panel->palette();
    colors.setColor(QPalette::Window, palette.tint);
    panel->setPalette(colors);
    applyTextStyle(text, palette.chrome(14, palette.ink, 1.4, 0, QFont::Normal));
}

} // namespace

// _deps comes first among the members, so the later initialisers can read it after the move. In
// the body, applyPalette() touches widgets from the toolbar, the banners and the list, so it has
// to run after all of them are built.
WordBookScreen::WordBookScreen(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _modals(&_deps.modals)
    , _c(std::make_unique<app_core::WordBookController>(_deps.api, _deps.explanationLanguage,
                                                        _deps.localBook))
    , _palette(PaletteWatch::live().palette())
    , _wantedRows(kRowBatch) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    _headerMeta = new QLabel;
    _headerMeta->setTextFormat(Qt::PlainText);
    _header =
        new app_core::design::SurfaceHeader(PaletteWatch::live(), _deps.onBack, _deps.backLabel,
                                            QStringLiteral("Word Book"), _headerMeta, this);
    QHBoxLayout* toolbar = buildToolbar();
    _divider = new QWidget(this);
    _divider->setFixedHeight(1);
    _divider->setAutoFillBackground(true);
    _syncButton = new app_core::design::ObPrimaryButton(
        PaletteWatch::live(), QStringLiteral("Sync"), [this] { syncLocal(); });
    _syncBanner = banner(this, _syncText, _syncButton);
    _syncText->setTextFormat(Qt::PlainText);
    _standInRetry = new app_core::design::ObPrimaryButton(
        PaletteWatch::live(), QStringLiteral("Try again"), [this] { _c->load(); });
    _standInBanner = banner(this, _standInText, _standInRetry);
    _standInText->setTextFormat(Qt::PlainText);
    buildBody();

    auto* screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->setSpacing(0);
    screen->addWidget(_header);
    screen->addLayout(toolbar);
    screen->addWidget(_divider);
    screen->addWidget(_syncBanner);
    screen->addWidget(_standInBanner);
    screen->addWidget(_body, 1);

    // Connected before the first load, so that a change announced during load() already reaches
    // refresh().
    connect(_c.get(), &app_core::WordBookController::changed, this, &WordBookScreen::refresh);
    // Set before connecting, so an auth change that leaves the signed-in state as it is doesn't
    // start a second load.
    _lastSignedIn = _deps.auth.signedIn();
    connect(&_deps.auth, &app_core::auth::AuthController::changed, this,
            &WordBookScreen::onAuthChanged);
    applyPalette();
    connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this, [this] {
        _palette = PaletteWatch::live().palette();
        applyPalette();
    });
    _c->load();
    // Fills the header, toolbar and body for the present state without waiting for the controller
    // to announce a change.
    refresh();
}

// Returns a layout without a parent; the constructor adds it to the screen's layout, which takes
// it over. The texts and visibility that depend on the words are left to refreshToolbar().
QHBoxLayout* WordBookScreen::buildToolbar() {
    _count = new QLabel(this);
    _count->setTextFormat(Qt::PlainText);
    // The label's own width is ignored, so a long count takes the space left over instead of
    // widening the toolbar.
    _count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _search = new QLineEdit(this);
    _search->setPlaceholderText(QStringLiteral("Search"));
    _search->setAccessibleName(_search->placeholderText());
    _search->setFixedWidth(kSearchWidth);
    _search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The icons' buttons read as what they do.
    _search->addAction(searchIcon(_palette.ink3), QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search"));
    // Added after the search icon: applyPalette() recolours that one as the first of the field's
    // actions, so the order matters.
    _clearSearch = _search->addAction(clearIcon(_palette.ink3), QLineEdit::TrailingPosition);
    _clearSearch->setText(QStringLiteral("Clear search"));
    _clearSearch->setToolTip(QStringLiteral("Clear search"));
    connect(_clearSearch, &QAction::triggered, _search, &QLineEdit::clear);
    // Each edit starts again from one batch. After scrolling to 200 rows, typing a letter asks for
    // 40, and this is set before the search so that a refresh it sets off already uses the smaller
    // number.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _wantedRows = kRowBatch;
        _c->search(text);
    });
    _recentlyDeleted = new PageButton(
        QString(), PageIcon::restore, PageButton::Look::text, [this] { openRecentlyDeleted(); },
        this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(24, 10, 24, 10);
    toolbar->setSpacing(12);
    toolbar->addWidget(_count, 1);
    toolbar->addWidget(_recentlyDeleted);
    toolbar->addWidget(_search);
    _exportButton = new exporting::ExportButton(PaletteWatch::live(), this);
    connect(_exportButton, &QAbstractButton::clicked, this, [this] { exportWords(); });
    toolbar->addWidget(_exportButton);
    return toolbar;
}

// Each page is built without a parent and passes to the stack when added. refreshBody() picks
// pages by pointer, so their order matters only for the first, which the stack shows until told
// otherwise.
void WordBookScreen::buildBody() {
    _skeleton = new SkeletonList(PaletteWatch::live());
    _skeleton->setMinimumWidth(520);
    _emptyInvite = new EmptyInvite(PaletteWatch::live());
    _emptyInvite->setShortcutDisplay(_deps.captureShortcutDisplay);
    _errorView = new MessageView(PaletteWatch::live(), MessageView::Kind::failure,
                                 QStringLiteral("Try again"), [this] { _c->load(); });
    // Clears the field rather than the controller's query, so the change takes the same path as
    // typing and the field and query stay equal.
    _noResults = new MessageView(PaletteWatch::live(), MessageView::Kind::quiet,
                                 QStringLiteral("Clear search"), [this] { _search->clear(); });
    QScrollArea* list = buildList();
    // The non-list states sit at the top, centred, like the list.
    const auto centred = [](QWidget* content) {
        auto* page = new QWidget;
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
        return page;
    };
    _loadingPage = centred(_skeleton);
    _emptyPage = centred(_emptyInvite);
    _errorPage = centred(_errorView);
    _noResultsPage = centred(_noResults);
    _body = new QStackedWidget(this);
    _body->addWidget(_loadingPage);
    _body->addWidget(_emptyPage);
    _body->addWidget(_errorPage);
    _body->addWidget(_noResultsPage);
    _body->addWidget(list);
}

// The rows sit in a column of limited width inside the scrolled content. Index 0 of the column's
// layout is the pre-login banner and the last item a stretch, and refreshRows() relies on both.
QScrollArea* WordBookScreen::buildList() {
    _signInButton = new app_core::design::ObPrimaryButton(
        PaletteWatch::live(), QStringLiteral("Sign in"), [this] { requestSignIn(); });
    auto* column = new QWidget;
    column->setMaximumWidth(kListMaxWidth);
    _preLoginBanner = banner(column, _preLoginText, _signInButton);
    // Our own words only, so the bold run may be markup.
    _preLoginText->setTextFormat(Qt::RichText);
    _preLoginText->setText(
        QStringLiteral("These words are saved on this computer. <b>Sign in to sync them and "
                       "start reviewing</b> — review scheduling begins once they’re claimed to "
                       "your account."));
    _rowColumn = new QVBoxLayout(column);
    _rowColumn->setContentsMargins(0, 16, 0, 24);
    _rowColumn->setSpacing(10);
    _rowColumn->addWidget(_preLoginBanner);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    _rowColumn->addStretch(1);
    auto* listContent = new QWidget;
    auto* centring = new QHBoxLayout(listContent);
    centring->setContentsMargins(24, 0, 24, 0);
    // The shares are 1, 100 and 1, so of 510 free pixels the column gets 500 and each side 5. Once
    // the column reaches its maximum width, the two sides split the rest evenly and keep it
    // centred.
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    _listArea = new QScrollArea;
    _listArea->setWidgetResizable(true);
    _listArea->setFrameShape(QFrame::NoFrame);
    _listArea->setWidget(listContent);
    connect(_listArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &WordBookScreen::growListWhenNearEnd);
    // The range counts as well as the position: a taller window or rows just built can leave the
    // end still near without any scrolling.
    connect(_listArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &WordBookScreen::growListWhenNearEnd);
    connect(_listArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &WordBookScreen::scheduleSentenceFetches);
    return _listArea;
}

// The auth controller outlives the screen, so its signals are cut first; otherwise one could reach
// onAuthChanged() during the teardown. The controller is disposed last, after the dialog that uses
// it has been closed.
WordBookScreen::~WordBookScreen() {
    disconnect(&_deps.auth, nullptr, this, nullptr);
    // The dialog's export uses the controller that goes with this screen.
    if (_exportDialog && _modals)
        _modals->close(_exportDialog);
    _c->dispose();
}

// _wantedRows is left alone, so a list grown to 120 rows comes back with up to 120 and not just
// the first batch.
void WordBookScreen::reload() {
    _c->load();
}

void WordBookScreen::setCaptureShortcutDisplay(const QString& display) {
    _deps.captureShortcutDisplay = display;
    _emptyInvite->setShortcutDisplay(display);
}

// Only a flip of the signed-in state loads the words again. Other changes still redraw, because
// the sync banner and the empty page read their counts from the auth controller.
void WordBookScreen::onAuthChanged() {
    if (_deps.auth.signedIn() != _lastSignedIn) {
        // Stored before loading, so a further notice during the load finds no difference and
        // doesn't load twice.
        _lastSignedIn = _deps.auth.signedIn();
        _c->load();
    }
    refresh();
}

bool WordBookScreen::showSyncBanner() const {
    return _deps.auth.signedIn() && _deps.auth.pendingAnonymousCount() >= 1 &&
           _c->phase() != WordBookPhase::loading && !showsStandIns();
}

bool WordBookScreen::showsStandIns() const {
    const WordBookPhase phase = _c->phase();
    return (phase == WordBookPhase::loading || phase == WordBookPhase::error) &&
           !_c->standIns().empty();
}

void WordBookScreen::refresh() {
    // Asking for a row's sentence notifies at once; that refresh runs after this one.
    if (_refreshing) {
        // The nested call leaves only a mark. The loop below, or fetchSentencesInView() when that
        // holds the flag, picks it up, so rows are not rebuilt in the middle of being set.
        _refreshAgain = true;
        return;
    }
    _refreshing = true;
    // Ends with the first pass that brings no new request: if setting rows causes one notice,
    // there are two passes.
    do {
        _refreshAgain = false;
        // Taken once per pass from the controller, so the header, toolbar and rows of one pass
        // agree on it. The sync banner asks the auth controller instead.
        const bool signedIn = !_c->preLogin();
        if (!signedIn)
            _headerMeta->setText(QStringLiteral("Not signed in"));
        else if (_c->dueCount().value_or(0) >= 1)
            _headerMeta->setText(QStringLiteral("%1 due today").arg(*_c->dueCount()));
        else
            _headerMeta->clear();
        refreshToolbar(signedIn);
        const bool banner = showSyncBanner();
        if (banner)
            _syncText->setText(syncBannerText(_deps.auth.pendingAnonymousCount()));
        _syncButton->setBusy(_syncing);
        _syncBanner->setVisible(banner);
        refreshBody(signedIn);
    } while (_refreshAgain);
    _refreshing = false;
}

void WordBookScreen::refreshToolbar(bool signedIn) {
    // A query of only spaces counts as no search here, so the plain total shows. The clear button
    // goes by the raw text further down and stays visible to remove them.
    const bool queried = !text_rules::trimWhiteSpace(_c->query()).isEmpty();
    // Standing in, the list shows this computer's words and the count says so.
    if (showsStandIns()) {
        const auto onDevice = std::size_t(_c->standIns().size());
        _count->setText(countText(onDevice, onDevice, false, false));
    } else {
        _count->setText(countText(std::size_t(_c->visible().size()),
                                  std::size_t(_c->listed().size()), queried, signedIn));
    }
    const std::size_t deleted = _c->recentlyDeleted().size();
    _recentlyDeleted->setText(QString::number(deleted));
    _recentlyDeleted->setToolTip(QStringLiteral("Recently deleted (%1)").arg(deleted));
    _recentlyDeleted->setAccessibleName(_recentlyDeleted->toolTip());
    _recentlyDeleted->setVisible(deleted > 0);
    _clearSearch->setVisible(!_c->query().isEmpty());
    _exportButton->setVisible(signedIn);
    _exportButton->setEnabled(!_c->listed().empty());
}

void WordBookScreen::refreshBody(bool signedIn) {
    const bool standingIn = showsStandIns();
    _standInBanner->setVisible(standingIn);
    if (standingIn) {
        const bool failed = _c->phase() == WordBookPhase::error;
        _standInText->setText(
            failed ? QStringLiteral("Your account’s words didn’t load — these are the words kept "
                                    "on this computer.")
                   : QStringLiteral("Loading your account’s words — meanwhile, these are the "
                                    "words kept on this computer."));
        // While the load is still running there is nothing to retry, so the button shows only
        // after a failure.
        _standInRetry->setVisible(failed);
        _preLoginBanner->hide();
        refreshRows(signedIn, _c->standIns());
        _body->setCurrentWidget(_listArea);
        return;
    }
    switch (_c->phase()) {
    case WordBookPhase::loading:
        _body->setCurrentWidget(_loadingPage);
        return;
    case WordBookPhase::empty:
        // Waiting words come first: signed in with 3 pending gives waitingToSync with 3. Signed in
        // with none pending skips the second test too and ends at firstWord.
        if (const int onDevice = _deps.auth.pendingAnonymousCount(); signedIn && onDevice >= 1)
            _emptyInvite->setReason(EmptyInvite::Reason::waitingToSync, onDevice);
        else if (!signedIn && _deps.auth.leftAnAccount())
            _emptyInvite->setReason(EmptyInvite::Reason::keptInAccount);
        else
            _emptyInvite->setReason(EmptyInvite::Reason::firstWord);
        _body->setCurrentWidget(_emptyPage);
        return;
    case WordBookPhase::error:
        _errorView->setTexts(QStringLiteral("Word Book didn’t load"),
                             _c->error().value_or(QString()));
        _body->setCurrentWidget(_errorPage);
        return;
    case WordBookPhase::loaded:
        break;
    }
    // A loaded book with nothing visible is taken to be a search without matches, so the texts
    // quote the query.
    if (_c->visible().empty()) {
        _noResults->setTexts(
            QStringLiteral("No words or phrases match “%1”")
                .arg(text_rules::trimWhiteSpace(_c->query())),
            QStringLiteral("Nothing in your Word Book matches that search. Capture it next time "
                           "you meet it while reading."));
        _body->setCurrentWidget(_noResultsPage);
        return;
    }
    _preLoginBanner->setVisible(!signedIn);
    refreshRows(signedIn, _c->visible());
    _body->setCurrentWidget(_listArea);
}

// Matches the row widgets to the first part of the list in three steps: sort the old rows into
// kept and spare, give each entry a row, then put the rows in order in the layout. Rows are found
// by word id, so a word that stays listed keeps its widget and with it the focus.
void WordBookScreen::refreshRows(bool signedIn, const app_core::EntryList& shown) {
    _shownTotal = shown.size();
    // With 100 entries and 40 wanted, 40 rows are built; _shownTotal stays 100 so that scrolling
    // and the arrow keys know there are more.
    const int count = qMin(_shownTotal, _wantedRows);
    // Read once, so all rows of a pass measure from the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<app_core::EntryList::Entry> entries;
    QSet<QString> ids;
    for (int i = 0; i < count; ++i) {
        // A missing entry ends the batch early, so fewer rows than count may be built; the code
        // below goes by entries.size().
        app_core::EntryList::Entry entry = shown.at(i);
        if (!entry)
            break;
        // The id is read before the entry is moved away on the next line.
        ids.insert(entry->word.id);
        entries.push_back(std::move(entry));
    }
    // A word keeps its row; the rows of words gone show the new ones, as building rows is
    // what a search costs most.
    QList<WordBookRow*> spare;
    // With rows A, B and C and a new list of B and D, B stays in _rows while A and C become spare.
    // D then takes over one of them and the other is let go.
    for (auto it = _rows.begin(); it != _rows.end();) {
        if (ids.contains(it.key())) {
            ++it;
        } else {
            spare << it.value();
            it = _rows.erase(it);
        }
    }
    QHash<QString, WordBookRow*> kept;
    QList<WordBookRow*> order;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const app_core::EntryList::Entry& entry = entries[i];
        WordBookRow* row = _rows.take(entry->word.id);
        if (!row && !spare.isEmpty())
            row = spare.takeLast();
        if (!row) {
            row = new WordBookRow(PaletteWatch::live(), _rowColumn->parentWidget());
            // Connected once per widget and bound to the row, not to a word, so a row taken over
            // by another word acts on the entry it shows at that moment. Capturing the entry here
            // would open or delete the earlier word.
            connect(row, &WordBookRow::activated, this, [this, row] { openDetail(row->entry()); });
            connect(row, &WordBookRow::moveRequested, this,
                    [this, row](int rows) { moveFocus(row, rows); });
            connect(row, &WordBookRow::deleteRequested, this, [this, row] { deleteRow(row); });
            connect(row, &WordBookRow::focused, this, [this, row] {
                _tabStopId = row->entry()->word.id;
                updateTabStop();
            });
        }
        row->setEntry(int(i), entry, signedIn, now);
        kept.insert(entry->word.id, row);
        order << row;
    }
    // Later: a row may be deleted from its own key press.
    for (WordBookRow* gone : std::as_const(spare)) {
        // Deletion waits for the event loop, and until then the row is still in the layout; hiding
        // it makes it take no room.
        gone->hide();
        gone->deleteLater();
    }
    _rows = kept;
    _rowOrder = order;
    // The banner comes first and the stretch last; the rows go between in display order.
    for (int i = 0; i < order.size(); ++i) {
        // Rows before this one are already in place, so a misplaced row can only come from further
        // down or be new. Going from A, B, C to C, A, B moves C to index 1, and A and B are then
        // right without a move.
        if (_rowColumn->indexOf(order[i]) != i + 1)
            _rowColumn->insertWidget(i + 1, order[i]);
        // A row created under a parent that is already visible stays hidden until shown.
        order[i]->show();
    }
    updateTabStop();
    scheduleSentenceFetches();
}

void WordBookScreen::updateTabStop() {
    // One Tab stop for the whole list: the row last focused while it is listed, else the first.
    if (!_rows.contains(_tabStopId))
        _tabStopId = _rowOrder.isEmpty() ? QString() : _rowOrder.first()->entry()->word.id;
    for (WordBookRow* row : std::as_const(_rowOrder)) {
        const bool stop = row->entry()->word.id == _tabStopId;
        // The other rows drop out of the Tab order but still take a click, and moveFocus() can
        // still focus them.
        row->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Moves by a signed number of rows and stops at the ends of the whole list, not just of the rows
// built so far.
void WordBookScreen::moveFocus(WordBookRow* from, int rows) {
    const int index = _rowOrder.indexOf(from);
    if (index < 0 || _shownTotal <= 0)
        return;
    // Added in 64 bits so that a very large step can't overflow: from index 5 in a list of 100,
    // the largest int ends at 99 and the smallest at 0.
    const qint64 wanted = qBound<qint64>(0, qint64(index) + rows, qint64(_shownTotal) - 1);
    // Rows past those built come into being as the focus walks towards them.
    if (wanted >= _rowOrder.size()) {
        // Going to index 99 with 40 rows built asks for 139, which refreshRows() cuts to the 100
        // there are. From here `from` is not used again, as the refresh may have given it another
        // word or dropped it.
        _wantedRows = int(wanted) + kRowBatch;
        refresh();
    }
    // If the refresh was put off or built fewer rows, the last row there is takes the focus. With
    // no rows the index is -1 and value() gives null.
    WordBookRow* target = _rowOrder.value(qMin(int(wanted), int(_rowOrder.size()) - 1));
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    _listArea->ensureWidgetVisible(target, 0, 24);
}

void WordBookScreen::deleteRow(WordBookRow* row) {
    // The words standing in for the account's are only shown.
    if (showsStandIns() || !row->entry())
        return;
    // Position, entry and focus are read before the delete, because the refresh that follows may
    // reuse or drop this row.
    const int index = _rowOrder.indexOf(row);
    const app_core::WordBookController::Entry entry = row->entry();
    const bool hadFocus = row->hasFocus();
    deleteWithUndo(*_c, _deps.snackBars, entry, [this, index, hadFocus] {
        // The focus stays in the list, on the row that took the deleted one's place; the
        // message's Undo comes next in the Tab order.
        if (!hadFocus || _rowOrder.isEmpty() || !_listArea->isVisible())
            return;
        // The old index now belongs to the row that followed. When row 4 of 0 to 4 was deleted and
        // four rows are left, min(4, 3) picks the new last row.
        WordBookRow* next = _rowOrder.value(qMin(index, int(_rowOrder.size()) - 1));
        next->setFocus(Qt::OtherFocusReason);
        _listArea->ensureWidgetVisible(next, 0, 24);
    });
}

// Many scroll steps and refreshes in one turn lead to a single pass. The timer is tied to the
// screen, so it doesn't fire once the screen is gone.
void WordBookScreen::scheduleSentenceFetches() {
    if (_sentenceFetchPending)
        return;
    _sentenceFetchPending = true;
    // After the layout has placed the rows just built.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so a fetch that finishes during it can book the next one.
        _sentenceFetchPending = false;
        fetchSentencesInView();
    });
}

void WordBookScreen::fetchSentencesInView() {
    const int viewHeight = _listArea->viewport()->height();
    // Chosen first: a fetch may answer at once and rebuild the rows.
    std::vector<app_core::EntryList::Entry> wanted;
    for (const WordBookRow* row : std::as_const(_rowOrder)) {
        // Running fetches and those just chosen share the limit: with 3 under way, one more row is
        // taken.
        if (_sentenceFetches + int(wanted.size()) >= kSentenceFetches)
            break;
        const app_core::EntryList::Entry& entry = row->entry();
        // Rows are not visible while another body page is shown, so nothing is fetched for a list
        // that can't be seen.
        if (!row->isVisible() || entry->contextsLoaded || entry->contextsLoading ||
            entry->detailLoading)
            continue;
        const int top = row->mapTo(_listArea->viewport(), QPoint()).y();
        // In a view 600 high, a row counts with its top above 800 and its bottom below -200. One
        // at -250 with height 100 ends at -150 and is still included.
        if (top < viewHeight + kSentenceLookAhead && top + row->height() > -kSentenceLookAhead)
            wanted.push_back(entry);
    }
    // Sentences read from this computer come at once: the list is refreshed once for all.
    const bool nested = _refreshing;
    // Makes refresh() only note the request while the fetches start. The earlier value is put back
    // afterwards, so inside a running refresh its own loop does the redraw, and otherwise the call
    // below does it once.
    _refreshing = true;
    for (const app_core::EntryList::Entry& entry : wanted)
        fetchSentence(entry);
    _refreshing = nested;
    if (!nested && _refreshAgain)
        refresh();
}

// Takes the entry by value, since the caller's list is gone by the time a slow answer arrives.
QCoro::Task<void> WordBookScreen::fetchSentence(app_core::WordBookController::Entry entry) {
    QPointer<WordBookScreen> self(this);
    // Counted before the await, so the limit holds from the moment the fetch starts.
    ++_sentenceFetches;
    co_await _c->ensureCatalogContext(std::move(entry));
    if (!self)
        co_return;
    --_sentenceFetches;
    // The freed place goes to the next row in view that lacks a sentence, so the fetching carries
    // on without scrolling.
    scheduleSentenceFetches();
}

void WordBookScreen::growListWhenNearEnd() {
    const QScrollBar* bar = _listArea->verticalScrollBar();
    // With a maximum of 3000, the next batch comes from position 2400 on. With a maximum below 600
    // it comes even at the top, and each range change asks again until the list is long enough or
    // everything is wanted.
    if (bar->value() < bar->maximum() - kBuildAhead || _wantedRows >= _shownTotal)
        return;
    _wantedRows += kRowBatch;
    refresh();
}

// Runs once after building and again whenever the live palette changes, so it sets colours afresh
// rather than adjusting earlier ones. Icons are redrawn because their colour is painted into the
// pixmap.
void WordBookScreen::applyPalette() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, _palette.background);
    setPalette(colors);
    QPalette line = _divider->palette();
    line.setColor(QPalette::Window, _palette.line);
    _divider->setPalette(line);
    applyTextStyle(_headerMeta, _palette.chrome(13, _palette.ink2));
    applyTextStyle(_count, _palette.mono(_palette.ink2, 12));
    _search->setFont(_palette.chrome(14).font);
    // The text colours go in the palette: a sheet's colour would draw the placeholder in
    // half of it, too faint to read.
    _search->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; padding: 5px 6px; }"
                       "QLineEdit:focus { border-color: %3; }")
            .arg(_palette.card.name(), _palette.line.name(), _palette.accent.name()));
    QPalette searchColors = _search->palette();
    searchColors.setColor(QPalette::Text, _palette.ink);
    searchColors.setColor(QPalette::PlaceholderText, _palette.ink3);
    _search->setPalette(searchColors);
    const QList<QAction*> actions = _search->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(searchIcon(_palette.ink3));
    _clearSearch->setIcon(clearIcon(_palette.ink3));
    _recentlyDeleted->setLook(_palette.ink2, _palette.mono(_palette.ink2, 12).font);
    styleBanner(_syncBanner, _syncText, _palette);
    styleBanner(_standInBanner, _standInText, _palette);
    styleBanner(_preLoginBanner, _preLoginText, _palette);
    QPalette listColors = _listArea->palette();
    listColors.setColor(QPalette::Window, _palette.background);
    _listArea->setPalette(listColors);
    // The scrolled content fills its own background, so colouring the scroll area alone would not
    // show behind the rows.
    _listArea->widget()->setPalette(listColors);
}

// Accepting the override makes Qt send the key on as an ordinary press, which keyPressEvent() then
// handles, instead of running a matching shortcut.
bool WordBookScreen::event(QEvent* event) {
    // Taken before the window's own Ctrl+W action can hide the window first.
    if (event->type() == QEvent::ShortcutOverride && isCloseKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void WordBookScreen::keyPressEvent(QKeyEvent* event) {
    if (isCloseKey(*event)) {
        event->accept();
        closeSurface();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WordBookScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts the focus on the surface itself each time it shows, not back on the search field or row
    // that had it before.
    setFocus(Qt::OtherFocusReason);
}

// With neither action set, the close key is still taken but nothing happens.
void WordBookScreen::closeSurface() {
    if (_deps.onClose)
        _deps.onClose();
    else if (_deps.onBack)
        _deps.onBack();
}

void WordBookScreen::openDetail(const app_core::WordBookController::Entry& entry) {
    // The words standing in for the account's have no page of their own to open.
    if (!entry || !_deps.pushPage || !_deps.popPage || showsStandIns())
        return;
    _c->select(entry->word.id);
    // The page works on this screen's own controller, so it must be gone before the screen is.
    _deps.pushPage(new WordDetailRoute(WordDetailRoute::Dependencies{
        .controller = *_c,
        .entry = entry,
        .snackBars = _deps.snackBars,
        .pop = _deps.popPage,
    }));
}

void WordBookScreen::openRecentlyDeleted() {
    if (!_deps.pushPage || !_deps.popPage)
        return;
    _deps.pushPage(new RecentlyDeletedRoute(RecentlyDeletedRoute::Dependencies{
        .controller = *_c,
        .pop = _deps.popPage,
    }));
}

// Runs on after its button's click handler has returned. _syncing blocks a second run and keeps
// the button busy until the sync has ended, whether it worked or threw.
QCoro::Task<void> WordBookScreen::syncLocal() {
    if (_syncing)
        co_return;
    _syncing = true;
    refresh();
    // Each await below may outlast the screen, so this is checked after both of them before any
    // member is touched.
    QPointer<WordBookScreen> self(this);
    int synced = 0;
    try {
        synced = co_await _deps.auth.syncLocalCaptures();
    } catch (const std::exception& error) {
        // synced is still 0 after an exception, so the closing message falls to the auth
        // controller's error or the general text.
        qWarning("Tarvelo: syncing the words on this device failed (%s)", error.what());
    }
    if (!self)
        co_return;
    _syncing = false;
    refresh();
    // Loaded even when nothing was synced, and waited for, so the message appears after the list
    // has been brought up to date.
    co_await _c->load();
    if (!self)
        co_return;
    _deps.snackBars.show(syncResultText(synced, _deps.auth.error()));
}

// Nothing is loaded here after a sign-in: the dialog only closes, and onAuthChanged() sees the
// flip and loads the account's words.
QCoro::Task<void> WordBookScreen::requestSignIn() {
    if (_signInDialog)
        co_return;
    QPointer<ModalHost> modals(&_deps.modals);
    auto* dialog = new SignInDialog(PaletteWatch::live(), _deps.auth);
    _signInDialog = dialog;
    // The host is also the connection's context, so the handler goes with it if it is deleted
    // before the dialog reports.
    connect(dialog, &SignInDialog::signedIn, modals, [modals, dialog] {
        if (modals)
            modals->close(dialog);
    });
    co_await modals->present(dialog);
}

// The conditions that show and enable the button are tested again here, together with a dialog
// already open. The count is that of the listed words, so a search in progress doesn't lower it.
QCoro::Task<void> WordBookScreen::exportWords() {
    if (_exportDialog || _c->preLogin() || _c->listed().empty())
        co_return;
    auto* dialog =
        new exporting::ExportDialog(PaletteWatch::live(), {
                                                              .controller = *_c,
                                                              .count = _c->listed().size(),
                                                              .saveFile = _deps.saveFile,
                                                          });
    // Held weakly: it empties when the dialog goes, which allows the next export, and until then
    // lets the destructor close it.
    _exportDialog = dialog;
    co_await exporting::ExportDialog::present(_deps.modals, dialog);
}

} // namespace tarvelo::word_book
