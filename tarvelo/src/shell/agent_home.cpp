/*
 * Builds the home page: a mark and tagline, a line of word counts, a card with the capture
 * shortcut, and rows that open other surfaces. Three sources feed it after construction:
 * HomeCounts signals redraw the status line, the nearest CaptureShortcutScope supplies the card's
 * key caps, and the live palette recolours everything. The review and word book caps arrive once,
 * from an asynchronous fetch started by the constructor. Showing the page again refreshes the
 * counts, and showing or reparenting it looks up the scope anew.
 */
#include "tarvelo/src/shell/agent_home.h"

#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/destination_row.h"
#include "tarvelo/src/shell/home_status_line.h"
#include "tarvelo/src/shell/key_caps.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"
#include "tarvelo_app_core/src/design/wordmark.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

namespace tarvelo {

using app_core::design::applyTextStyle;
using app_core::design::ObKeyCombo;
using app_core::design::ObVeskMark;
using app_core::design::ObWordmark;
using app_core::design::OnboardingPalette;
using app_core::design::TextStyle;

namespace {

const QStringList kSettingsCaps{QStringLiteral("Ctrl"), QStringLiteral(",")};

// Turns the runs into one rich text string. Plain runs take the label's own font and colour,
// figures switch only the font family, and emphasised runs switch only the colour.
QString statusHtml(const QList<StatusRun>& runs, const OnboardingPalette& palette) {
    QString html;
    const QString mono = palette.mono(palette.ink2, 14).font.family();
    for (const StatusRun& run : runs) {
        // Escaping has to come first, or the ampersand of each &nbsp; would itself be escaped and
        // show as text. A run "3 due" becomes "3&nbsp;due", which keeps spaces at the edge of a
        // run and stops the line from breaking there.
        const QString text =
            run.text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        switch (run.look) {
        case StatusRun::Look::plain:
            html += text;
            break;
        case StatusRun::Look::figure:
            // Passing both values in one arg() call fills the markers in a single pass, so a "%1"
            // inside the text stays as it is.
            html += QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(mono, text);
            break;
        case StatusRun::Look::emphasised:
            html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(palette.accent.name(), text);
            break;
        }
    }
    return html;
}

} // namespace

// Widgets made here without a parent get one when the layout that holds them is installed on a
// widget, and are deleted with it.
AgentHome::AgentHome(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _palette(PaletteWatch::live().palette())
    , _mark(new ObVeskMark(_palette.accent, 44, {1, 1, 1}))
    , _wordmark(new ObWordmark(PaletteWatch::live(), false, 30))
    , _tagline(new QLabel(QStringLiteral("Capture the words you meet while reading.\nThey vesk "
                                         "back when it\u2019s time to remember.")))
    , _status(new QLabel)
    , _hero(new QFrame)
    , _heroCaps(new ObKeyCombo(PaletteWatch::live(), {}))
    , _heroTitle(new QLabel(QStringLiteral("Capture a word")))
    , _heroHint(new QLabel(QStringLiteral("Press it in any app while you read."))) {
    setAutoFillBackground(true);
    _tagline->setAlignment(Qt::AlignCenter);
    _tagline->setTextFormat(Qt::PlainText);
    _status->setAlignment(Qt::AlignCenter);
    _status->setTextFormat(Qt::RichText);
    _status->setObjectName(QStringLiteral("homeStatus"));
    // Hidden until showStatus() has runs to display, so an empty line takes no room in the column.
    _status->hide();
    _heroTitle->setTextFormat(Qt::PlainText);
    _heroHint->setTextFormat(Qt::PlainText);

    _hero->setObjectName(QStringLiteral("captureHero"));
    // A frame has no text of its own for assistive technology, so it borrows the title and the
    // hint.
    _hero->setAccessibleName(_heroTitle->text());
    _hero->setAccessibleDescription(_heroHint->text());
    auto* heroLayout = new QHBoxLayout(_hero);
    heroLayout->setContentsMargins(20, 16, 20, 16);
    heroLayout->setSpacing(18);
    heroLayout->addWidget(_heroCaps);
    auto* heroText = new QVBoxLayout;
    heroText->setSpacing(2);
    heroText->addWidget(_heroTitle);
    heroText->addWidget(_heroHint);
    heroLayout->addLayout(heroText, 1);

    auto* column = new QWidget;
    column->setMaximumWidth(460);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);
    layout->addWidget(_mark, 0, Qt::AlignHCenter);
    layout->addWidget(_wordmark, 0, Qt::AlignHCenter);
    layout->addWidget(_tagline);
    layout->addWidget(_status);
    layout->addSpacing(8);
    layout->addWidget(_hero);
    layout->addSpacing(8);
    const struct {
        const char* surface;
        const char* title;
    } destinations[] = {{"review", "Review"}, {"wordBook", "Word Book"}, {"settings", "Settings"}};
    for (const auto& destination : destinations) {
        const QString surface = QString::fromLatin1(destination.surface);
        // _rows is still empty on the first pass, so a rule goes between rows and not above the
        // first: three destinations give two rules.
        if (!_rows.isEmpty()) {
            auto* rule = new QFrame;
            rule->setFixedHeight(1);
            rule->setAutoFillBackground(true);
            _rules << rule;
            layout->addWidget(rule);
        }
        auto* row =
            new DestinationRow(PaletteWatch::live(), QString::fromLatin1(destination.title));
        _rows.insert(surface, row);
        layout->addWidget(row);
        // The lambda keeps its own copy of the surface name, because the loop variable is gone by
        // the time of a click. With no openSurface callback a click does nothing.
        connect(row, &QAbstractButton::clicked, this, [this, surface] {
            if (_deps.openSurface)
                _deps.openSurface(surface);
        });
    }
    // The settings caps are fixed here; fetchShortcuts() fills in those of the other two rows.
    _rows.value(QStringLiteral("settings"))->setCaps(kSettingsCaps);

    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->addStretch();
    // The column takes the width first, up to its maximum of 460, and the stretches on both sides
    // share what is left.
    centring->addWidget(column, 1);
    centring->addStretch();
    auto* outer = new QVBoxLayout;
    outer->addStretch();
    outer->addWidget(centre);
    outer->addStretch();
    auto* content = new QWidget;
    content->setLayout(outer);
    auto* scroll = new QScrollArea;
    // Lets the content grow to the height of the viewport, which gives the outer stretches room to
    // centre it. When the window is shorter than the content, it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // It scrolls to the row that takes the focus; it is no Tab stop itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches background filling on for the widget it receives.
    // With both fills off, the page's own background shows through.
    content->setAutoFillBackground(false);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);

    // Runs after the labels, the card and the rules exist, since it colours them all.
    applyPalette();
    connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this,
            &AgentHome::applyPalette);
    // Connected before the reset below, so that a change it reports reaches the status line.
    connect(&_counts, &HomeCounts::changed, this, &AgentHome::showStatus);
    _counts.reset(_deps.wordCount, _deps.dueCount);
    fetchShortcuts();
}

// Swaps the count callbacks when the sign-in state flips and restarts the counts from them. A call
// with the current state is ignored entirely, including the callbacks passed with it.
void AgentHome::setSignedIn(bool signedIn, HomeCounts::Count wordCount,
                            HomeCounts::Count dueCount) {
    if (signedIn == _deps.signedIn)
        return;
    _deps.signedIn = signedIn;
    _deps.wordCount = std::move(wordCount);
    _deps.dueCount = std::move(dueCount);
    _counts.reset(_deps.wordCount, _deps.dueCount);
}

// Joins the raw text of the same runs the label shows, without markup or escaping, so it suits a
// screen reader.
QString AgentHome::statusText() const {
    QString text;
    for (const StatusRun& run : homeStatusRuns(_counts.kept(), _counts.due()))
        text += run.text;
    return text;
}

// Knows "review", "wordBook" and "settings"; another name gives null.
DestinationRow* AgentHome::row(const QString& surface) const {
    return _rows.value(surface);
}

QStringList AgentHome::captureCaps() const {
    return _heroCaps->parts();
}

QCoro::Task<void> AgentHome::fetchShortcuts() {
    if (!_deps.shortcuts)
        co_return;
    // The page can be destroyed while the request is pending. This guard lives in the coroutine,
    // so it can be checked after the wait without touching the page.
    QPointer<AgentHome> self = this;
    QMap<QString, QString> shortcuts;
    try {
        shortcuts = co_await _deps.shortcuts();
    } catch (const std::exception&) {
        // A failed fetch leaves the caps as they were, and the rows still work by click.
        co_return;
    }
    if (!self)
        co_return;
    _shortcuts = shortcuts;
    _rows.value(QStringLiteral("review"))
        ->setCaps(capsFor(_shortcuts.value(QStringLiteral("review"))));
    _rows.value(QStringLiteral("wordBook"))
        ->setCaps(capsFor(_shortcuts.value(QStringLiteral("wordBook"))));
}

void AgentHome::showStatus() {
    const QList<StatusRun> runs = homeStatusRuns(_counts.kept(), _counts.due());
    _status->setVisible(!runs.isEmpty());
    // Read as plain words, not the styled runs; setting it announces the new counts.
    _status->setAccessibleName(statusText());
    _status->setText(statusHtml(runs, _palette));
}

// Moves the displayChanged connection to the scope that now applies. The old one is dropped first,
// so a scope left behind can't overwrite the caps.
void AgentHome::followScope() {
    CaptureShortcutScope* scope = CaptureShortcutScope::of(this);
    if (scope != _scope) {
        if (_scope)
            disconnect(_scope, nullptr, this, nullptr);
        _scope = scope;
        if (_scope)
            connect(_scope, &CaptureShortcutScope::displayChanged, this,
                    [this](const QString& display) { _heroCaps->setParts(capsFor(display)); });
    }
    // The signal reports only later changes, so the present shortcut is read here, even when the
    // scope is the same.
    _heroCaps->setParts(capsFor(CaptureShortcutScope::displayOf(this)));
}

void AgentHome::refreshCounts() {
    _counts.refresh();
}

void AgentHome::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An ancestor may have been moved since the last show. Qt sends ParentChange only to the
    // widget that was itself reparented, so changeEvent() would miss that.
    followScope();
    // Back from a review or the Word Book, or the window shown again: the counts may have
    // moved meanwhile. The first show has the counts the home was made with.
    if (_shownBefore)
        refreshCounts();
    _shownBefore = true;
}

void AgentHome::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        followScope();
}

// Each palette is copied from the widget and changed in its Window colour alone, leaving other
// roles intact. The PaletteChange events this causes pass through changeEvent() without effect.
void AgentHome::applyPalette() {
    _palette = PaletteWatch::live().palette();
    QPalette background = palette();
    background.setColor(QPalette::Window, _palette.background);
    setPalette(background);
    _mark->setLook(_palette.accent, {1, 1, 1});
    applyTextStyle(_tagline, _palette.body(17, _palette.ink2));
    applyTextStyle(_status, _palette.chrome(14, _palette.ink2));
    QPalette card = _hero->palette();
    card.setColor(QPalette::Window, _palette.card);
    _hero->setPalette(card);
    _hero->setAutoFillBackground(true);
    applyTextStyle(_heroTitle, _palette.chrome(16, _palette.ink));
    applyTextStyle(_heroHint, _palette.chrome(13, _palette.ink3));
    for (QWidget* rule : std::as_const(_rules)) {
        QPalette line = rule->palette();
        line.setColor(QPalette::Window, _palette.line);
        rule->setPalette(line);
    }
    // The accent colour and the figure font are written into the status HTML, so it has to be
    // rebuilt for the new palette.
    showStatus();
}

} // namespace tarvelo
