/*
 * Lays out one centred column and fills it from a Content value. setContent() replaces the whole
 * state: it shows or hides each optional part, then calls applyPalette(), because the mark's look
 * and the body's height depend on the content as well as on the colours. A palette change goes
 * through recolour() to the same applyPalette(), with the content kept. The two buttons reach the
 * action differently: the primary one is handed it, the quiet one looks it up when clicked.
 */
#include "tarvelo/src/review/review_rest_view.h"

#include "tarvelo_app_core/src/design/key_cap.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelo::review {

using app_core::design::applyTextStyle;

namespace {

// Both the body's fixed width and the width its height is measured for; the two must stay equal,
// or wrapped text would be cut or leave a gap.
constexpr int kBodyWidth = 320;
constexpr qreal kMutedRing = 0.34;

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ReviewRestView::ReviewRestView(const app_core::design::LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _mark(new app_core::design::ObVeskMark(palette.palette().accent, 52, {1, 1, 1}, this))
    , _title(centredLabel(this))
    , _body(centredLabel(this))
    , _footnote(centredLabel(this))
    , _primary(new app_core::design::ObPrimaryButton(palette, QString(), {}, this))
    , _quiet(new app_core::design::ObQuietButton(palette, QString(), {}, this))
    , _escCap(new app_core::design::ObKeyCap(palette, QStringLiteral("Esc"), this))
    , _hint(new QLabel(this)) {
    _body->setFixedWidth(kBodyWidth);
    _hint->setTextFormat(Qt::PlainText);
    // Connected once and reads `_content` at click time, so new content needs no reconnecting. An
    // action must have a callable `run`: an empty std::function throws when called.
    connect(_quiet, &QAbstractButton::clicked, this, [this] {
        if (_content.action)
            _content.action->run();
    });

    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    hintRow->addStretch(1);
    hintRow->addWidget(_escCap);
    hintRow->addWidget(_hint);
    hintRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(_mark, 0, Qt::AlignHCenter);
    column->addWidget(_title);
    column->addWidget(_body, 0, Qt::AlignHCenter);
    column->addWidget(_footnote);
    column->addWidget(_primary, 0, Qt::AlignHCenter);
    column->addWidget(_quiet, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addLayout(hintRow);
    column->addStretch(1);
    applyPalette();
    palette.follow(this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

void ReviewRestView::setContent(Content content) {
    _content = std::move(content);
    _title->setText(_content.title);
    _body->setText(_content.body.value_or(QString()));
    _body->setVisible(_content.body.has_value());
    _footnote->setText(_content.footnote.value_or(QString()));
    _footnote->setVisible(_content.footnote.has_value());
    const bool action = _content.action.has_value();
    // At most one button shows. Both take the label, but only the one matching `primary` is made
    // visible, and without an action neither is.
    const bool primary = action && _content.action->primary;
    if (action) {
        _primary->setText(_content.action->label);
        _quiet->setText(_content.action->label);
    }
    // The primary button reacts only while it has an action.
    _primary->setAction(primary ? _content.action->run
                                : app_core::design::ObPrimaryButton::Action());
    _primary->setVisible(primary);
    _quiet->setVisible(action && !primary);
    // The key cap already shows Esc, so the first “Esc ” is cut out: “Esc or ⏎ to close” becomes
    // “or ⏎ to close”. A hint without it is shown whole.
    QString hint = _content.closeHint;
    const int esc = hint.indexOf(QStringLiteral("Esc "));
    if (esc >= 0)
        hint.remove(esc, 4);
    _hint->setText(hint);
    applyPalette();
}

void ReviewRestView::recolour(const app_core::design::OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

// The fonts are set before the body is measured, since its height depends on them.
void ReviewRestView::applyPalette() {
    const qreal ring = _content.mutedMark ? kMutedRing : 1.0;
    _mark->setLook(_palette.accent, {ring, ring, ring});
    applyTextStyle(_title, _palette.display(_palette.ink, 28));
    applyTextStyle(_body, _palette.body(16, _palette.ink2));
    applyTextStyle(_footnote, _palette.mono(_palette.accent, 13));
    applyTextStyle(_hint, _palette.chrome(13, _palette.ink3));
    // A centred label of fixed width is laid out at its one-line height: it asks for the
    // lines its text takes.
    _body->setMinimumHeight(_body->heightForWidth(kBodyWidth));
}

} // namespace tarvelo::review
