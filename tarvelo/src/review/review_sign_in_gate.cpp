/*
 * Builds a centred column of mark, title, explaining text and sign-in panel, and keeps its colours
 * in step with the live palette. The constructor creates and lays out the widgets, colours them
 * once and then follows the palette; each later change arrives in recolour, which stores it and
 * runs applyPalette again. Signing in is left wholly to the panel.
 */
#include "tarvelo/src/review/review_sign_in_gate.h"

#include "tarvelo_app_core/src/auth/sign_in_panel.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelo::review {

using app_core::design::applyTextStyle;

namespace {

constexpr int kTextWidth = 400;
constexpr int kPanelWidth = 360;

} // namespace

ReviewSignInGate::ReviewSignInGate(const app_core::design::LivePalette& palette,
                                   app_core::auth::AuthController& auth, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _mark(new app_core::design::ObVeskMark(palette.palette().accent, 40, {1, 1, 1}, this))
    , _title(new QLabel(QStringLiteral("Review syncs across your devices"), this))
    , _text(new QLabel(
          QStringLiteral("Your spaced-repetition schedule lives in the cloud, so each word comes "
                         "back at the right time on every device. Sign in to start reviewing — "
                         "the words you’ve captured stay on this computer until you choose to "
                         "sync them."),
          this))
    , _panel(new app_core::auth::SignInPanel(palette, auth, this)) {
    // Plain text keeps Qt from guessing at markup in the string.
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    _text->setAlignment(Qt::AlignCenter);
    _text->setWordWrap(true);
    // Held to its width by the row it sits in rather than by an alignment: a box layout asks
    // an aligned label for its height at the column's full width and cuts its lines.
    _text->setMaximumWidth(kTextWidth);
    _text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _panel->setFixedWidth(kPanelWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // This stretch and the equal one at the end keep the column vertically centred at whatever
    // height the window has.
    column->addStretch(1);
    column->addWidget(_mark, 0, Qt::AlignHCenter);
    column->addWidget(_title);
    auto* textRow = new QHBoxLayout;
    textRow->addStretch(0);
    textRow->addWidget(_text);
    textRow->addStretch(0);
    column->addLayout(textRow);
    column->addSpacing(10);
    column->addWidget(_panel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    applyPalette();
    // Comes last because recolour reaches through the mark and label pointers, which have to be
    // set by then.
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void ReviewSignInGate::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

// Colours the mark and both labels only. The panel was given the live palette itself, so a new
// widget with palette colours has to be added here or follow the palette on its own.
void ReviewSignInGate::applyPalette() {
    _mark->setLook(_palette.accent, {1, 1, 1});
    applyTextStyle(_title, _palette.display(_palette.ink, 26));
    applyTextStyle(_text, _palette.body(15, _palette.ink2));
}

} // namespace tarvelo::review
