/*
 * Joins the review controller to three pages in a stack: the rest view, the sign-in gate and the
 * card view. The controller's changed signal leads to refresh(), which picks the page from the
 * phase and, for the card and rest pages, fills it before showing it. start() runs on the first
 * show, when the signed-in state flips, and on a retry after an error. Key presses are turned into
 * effects by reviewKeyEffect(), and closing by key or by button ends in closeSurface().
 */
#include "tarvelo/src/review/review_screen.h"

#include "tarvelo/src/review/review_card_view.h"
#include "tarvelo/src/review/review_keys.h"
#include "tarvelo/src/review/review_rest_view.h"
#include "tarvelo/src/review/review_sign_in_gate.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/design/surface_header.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvelo::review {

using app_core::ReviewPhase;
using app_core::design::OnboardingPalette;
using Content = ReviewRestView::Content;

namespace {

constexpr int kContentMaxWidth = 680;
const QString kEscToClose = QStringLiteral("Esc to close");

} // namespace

// The controller is built from `_deps`, as `dependencies` has been moved from by then; `_deps`
// must stay declared before `_c`. applyPalette() comes last because it ends in refresh(), which
// uses the header, the stack and its pages.
ReviewScreen::ReviewScreen(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _c(std::make_unique<app_core::ReviewController>(_deps.api, _deps.explanationLanguage))
    , _palette(PaletteWatch::live().palette()) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    _header = new app_core::design::SurfaceHeader(PaletteWatch::live(), {}, QString(),
                                                  QStringLiteral("Review"), nullptr, this);
    _rest = new ReviewRestView(PaletteWatch::live());
    _gate = new ReviewSignInGate(PaletteWatch::live(), _deps.auth);
    _cardView = new ReviewCardView(PaletteWatch::live(), *_c);
    _body = new QStackedWidget;
    _body->addWidget(_rest);
    _body->addWidget(_gate);
    _body->addWidget(_cardView);
    _body->setMaximumWidth(kContentMaxWidth);

    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch(1);
    // The weight of 100 to 1 gives the body nearly all the width until it reaches its maximum. At
    // 510 wide it gets about 500; at 1000 it stops at 680 and about 160 is left on either side.
    centring->addWidget(_body, 100);
    centring->addStretch(1);
    auto* screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->setSpacing(0);
    screen->addWidget(_header);
    screen->addLayout(centring, 1);

    connect(_c.get(), &app_core::ReviewController::changed, this, &ReviewScreen::refresh);
    connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this, [this] {
        _palette = PaletteWatch::live().palette();
        applyPalette();
    });
    applyPalette();
}

ReviewScreen::~ReviewScreen() {
    // The auth controller outlives the screen. It is cut off first, so that a change during the
    // disposal can't start the review controller again.
    disconnect(&_deps.auth, nullptr, this, nullptr);
    _c->dispose();
}

void ReviewScreen::setCaptureShortcutDisplay(const QString& display) {
    _deps.captureShortcutDisplay = display;
    refresh();
}

void ReviewScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // Later shows only take the focus back; they don't start the review again.
    if (_started)
        return;
    _started = true;
    _lastSignedIn = _deps.auth.signedIn();
    connect(&_deps.auth, &app_core::auth::AuthController::changed, this,
            &ReviewScreen::onAuthChanged);
    start();
}

void ReviewScreen::start() {
    // Never fails: a failure ends in the error phase.
    _c->start();
}

void ReviewScreen::onAuthChanged() {
    // Only a flip of the signed-in state starts the review again; other changes of the auth
    // controller leave it alone.
    if (_deps.auth.signedIn() == _lastSignedIn)
        return;
    _lastSignedIn = _deps.auth.signedIn();
    start();
}

// Also runs from the constructor through applyPalette(), before the screen is visible; showEvent()
// takes the focus in that case. While signed out the focus stays where it is, so typing in the
// gate isn't interrupted.
void ReviewScreen::refresh() {
    const ReviewPhase phase = _c->phase();
    _header->setVisible(phase != ReviewPhase::card);
    // Once the gate's fields are gone the screen takes the keys again.
    if (phase != ReviewPhase::signedOut && isVisible() && focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
    switch (phase) {
    case ReviewPhase::signedOut:
        _body->setCurrentWidget(_gate);
        return;
    case ReviewPhase::card:
        _cardView->refresh();
        _body->setCurrentWidget(_cardView);
        return;
    default:
        showRest();
        _body->setCurrentWidget(_rest);
        return;
    }
}

// Fields left out of a Content keep their defaults, so no body, footnote or button of an earlier
// state stays on show. The two phases with pages of their own do nothing here.
void ReviewScreen::showRest() {
    switch (_c->phase()) {
    case ReviewPhase::loading:
        _rest->setContent(
            {.title = QStringLiteral("Bringing your words back…"), .closeHint = kEscToClose});
        return;
    case ReviewPhase::done:
        _rest->setContent({
            .mutedMark = true,
            .title = QStringLiteral("That’s the set."),
            .body = QStringLiteral("Your words are settling back into memory."),
            .footnote = QString::number(_c->reviewedCount()) + QStringLiteral(" reviewed today"),
            .action =
                ReviewRestView::Action{QStringLiteral("Done"), false, [this] { closeSurface(); }},
            .closeHint = QStringLiteral("Esc or ⏎ to close"),
        });
        return;
    case ReviewPhase::allCaughtUp:
        _rest->setContent({
            .mutedMark = true,
            .title = QStringLiteral("All caught up"),
            .body = QStringLiteral("Nothing due right now. Your words are resting in memory."),
            .closeHint = kEscToClose,
        });
        return;
    case ReviewPhase::nothingCaptured:
        _rest->setContent({
            .mutedMark = true,
            .title = QStringLiteral("Your words will appear here"),
            .body = QStringLiteral("Capture words with ") + _deps.captureShortcutDisplay +
                    QStringLiteral(" while you read on this computer — they’ll arrive here to "
                                   "review."),
            .closeHint = kEscToClose,
        });
        return;
    // The button and the Enter key lead to the same start(). The fixed text stands in when the
    // controller gives no message.
    case ReviewPhase::error:
        _rest->setContent({
            .mutedMark = true,
            .title = QStringLiteral("Review didn’t load"),
            .body = _c->error().value_or(QStringLiteral("Couldn’t load your review.")),
            .action =
                ReviewRestView::Action{QStringLiteral("Try again"), true, [this] { start(); }},
            .closeHint = kEscToClose,
        });
        return;
    case ReviewPhase::signedOut:
    case ReviewPhase::card:
        return;
    }
}

// `palette()` is the widget's Qt palette and `_palette` the app's colours; the automatic
// background fill paints the Window role set here.
void ReviewScreen::applyPalette() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, _palette.background);
    setPalette(colors);
    refresh();
}

bool ReviewScreen::event(QEvent* event) {
    // Taken before the window's own Ctrl+W action can hide the window first, and before
    // the focus chain takes Space or Enter for a button.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (reviewKeyEffect(*key, _c->phase(), _c->flipped()).kind !=
            ReviewKeyEffect::Kind::passOn) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ReviewScreen::keyPressEvent(QKeyEvent* event) {
    const ReviewKeyEffect effect = reviewKeyEffect(*event, _c->phase(), _c->flipped());
    switch (effect.kind) {
    // Left to QWidget, which normally ignores the key so that it can go on to the parent.
    case ReviewKeyEffect::Kind::passOn:
        QWidget::keyPressEvent(event);
        return;
    case ReviewKeyEffect::Kind::close:
        closeSurface();
        break;
    case ReviewKeyEffect::Kind::flip:
        _c->flip();
        break;
    case ReviewKeyEffect::Kind::rate:
        _c->rate(effect.rating);
        break;
    case ReviewKeyEffect::Kind::start:
        start();
        break;
    }
    event->accept();
}

// `onClose` wins when both are set. With neither, closing does nothing.
void ReviewScreen::closeSurface() {
    if (_deps.onClose)
        _deps.onClose();
    else if (_deps.onPop)
        _deps.onPop();
}

} // namespace tarvelo::review
