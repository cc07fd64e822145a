/*
 * Draws one review card and the rows around it from the controller's present state, and sends
 * flips and ratings back to that controller. The view keeps no count or flip state of its own: a
 * tap or a rating button calls the controller, and the owner calls refresh() to read the result
 * into the widgets. Colours take a second path through applyPalette(), which runs in the
 * constructor and again on a palette change. The faces and key caps are given the live palette
 * itself, so applyPalette() leaves them alone.
 */
#include "tarvelo/src/review/review_card_view.h"

#include "tarvelo/src/review/review_card_faces.h"
#include "tarvelo/src/settings/status_colors.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/contrast.h"
#include "tarvelo_app_core/src/design/flip_card.h"
#include "tarvelo_app_core/src/design/key_cap.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::review {

using app_core::design::applyTextStyle;

using app_core::design::LivePalette;
using app_core::design::ObKeyCap;
using app_core::design::OnboardingPalette;

// A 4-high bar filled to a fraction.
class ProgressLine : public QWidget {
public:
    explicit ProgressLine(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Holds the fraction within 0 to 1, so the fill can't run past the track. At 0.25 a bar 400
    // wide is filled for 100.
    void setLook(qreal fraction, QColor track, QColor fill) {
        _fraction = qBound(0.0, fraction, 1.0);
        _track = track;
        _fill = fill;
        update();
    }
    qreal fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_track);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(0, 0, width() * _fraction, height()), 2, 2);
    }

private:
    qreal _fraction = 0;
    QColor _track;
    QColor _fill;
};

namespace {

// The card's frame: a tap anywhere that no button takes turns the card over.
class CardTapTarget : public QWidget {
public:
    CardTapTarget(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Clicking the card must not take the keyboard focus from the review screen, which handles
        // the keys itself.
        setFocusPolicy(Qt::NoFocus);
        app_core::design::makeAccessibleControl(this, QAccessible::Button, _onTap);
    }
    void setLook(QColor fill, QColor edge) {
        _fill = fill;
        _edge = edge;
        update();
    }

protected:
    // A plain QWidget ignores a press, and Qt would then offer it to the parent. Accepting it
    // makes this widget the one that gets the matching release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // The card turns on release, only for the left button and only if the pointer is still inside,
    // so dragging off the card before letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_edge, 1));
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    std::function<void()> _onTap;
    QColor _fill;
    QColor _edge;
};

QLabel* legendText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ReviewCardView::ReviewCardView(const LivePalette& palette, app_core::ReviewController& controller,
                               QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _controller(controller)
    , _position(new QLabel(this))
    , _progress(new ProgressLine(this))
    , _offlinePill(new QLabel(this))
    , _badge(new QWidget(this))
    , _badgeDot(new QWidget(_badge))
    , _badgeText(new QLabel(_badge)) {
    _position->setTextFormat(Qt::PlainText);
    _offlinePill->setTextFormat(Qt::PlainText);
    _badgeText->setTextFormat(Qt::PlainText);
    _badgeDot->setFixedSize(8, 8);
    // The style sheet in applyPalette() picks the badge by this name, which keeps its border and
    // ground off the dot and the label inside.
    _badge->setObjectName(QStringLiteral("offlineBadge"));
    _badge->setAttribute(Qt::WA_StyledBackground);

    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(12);
    progressRow->addWidget(_position);
    progressRow->addWidget(_progress, 1, Qt::AlignVCenter);
    progressRow->addWidget(_offlinePill);

    auto* badgeRow = new QHBoxLayout(_badge);
    badgeRow->setContentsMargins(12, 6, 12, 6);
    badgeRow->setSpacing(8);
    badgeRow->addWidget(_badgeDot, 0, Qt::AlignVCenter);
    badgeRow->addWidget(_badgeText);

    app_core::ReviewController* c = &_controller;
    _tapTarget = new CardTapTarget([c] { c->flip(); }, this);
    _front = new ReviewFrontFace(palette);
    _back = new ReviewBackFace(palette, [c](api::Rating rating) { c->rate(rating); });
    _flipCard = new app_core::design::FlipCard(false, -1, _front, _back, _tapTarget);
    auto* cardLayout = new QVBoxLayout(_tapTarget);
    // The faces are square: inset so they stay clear of the rounded corners.
    cardLayout->setContentsMargins(5, 5, 5, 5);
    cardLayout->addWidget(_flipCard);

    _legendRule = new QWidget(this);
    _legendRule->setFixedHeight(1);
    _legendRule->setAutoFillBackground(true);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(6);
    legend->addStretch(1);
    // The rate keys and the gap after them share one widget, so refresh() hides the whole group at
    // once without leaving a hole.
    _rateLegend = new QWidget(this);
    auto* rate = new QHBoxLayout(_rateLegend);
    rate->setContentsMargins(0, 0, 12, 0);
    rate->setSpacing(6);
    const auto cap = [&palette](const QString& label, QWidget* parent) {
        return new ObKeyCap(palette, label, parent);
    };
    // Also records the label, since applyPalette() styles the legend by going through
    // `_legendTexts`; a label made without this helper would miss the palette's colours.
    const auto text = [this](const QString& label, QWidget* parent) {
        QLabel* shown = legendText(label, parent);
        _legendTexts << shown;
        return shown;
    };
    rate->addWidget(cap(QStringLiteral("1"), _rateLegend));
    rate->addWidget(text(QStringLiteral("–"), _rateLegend));
    rate->addWidget(cap(QStringLiteral("4"), _rateLegend));
    rate->addWidget(text(QStringLiteral("rate"), _rateLegend));
    legend->addWidget(_rateLegend);
    legend->addWidget(cap(QStringLiteral("Space"), this));
    legend->addWidget(cap(QStringLiteral("⏎"), this));
    _flipLegend = text(QStringLiteral("flip"), this);
    legend->addWidget(_flipLegend);
    legend->addSpacing(12);
    legend->addWidget(cap(QStringLiteral("Esc"), this));
    legend->addWidget(text(QStringLiteral("close"), this));
    legend->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addLayout(progressRow);
    column->addWidget(_badge, 0, Qt::AlignHCenter);
    column->addWidget(_tapTarget, 1);
    column->addWidget(_legendRule);
    column->addLayout(legend);
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ReviewCardView::refresh() {
    const int count = int(_controller.cards().size());
    const int index = _controller.index();
    const bool flipped = _controller.flipped();
    // The position counts from 1, while the bar counts the cards already passed: index 3 of 12
    // gives “4 / 12” and 0.25. At index 12 the position stays at “12 / 12” and the bar is full.
    // With no cards they show “0 / 0” and an empty bar, without dividing by zero.
    _position->setText(QStringLiteral("%1 / %2").arg(qMin(index + 1, count)).arg(count));
    _progress->setLook(count == 0 ? 0.0 : qreal(index) / count, _palette.line, _palette.accent);
    const int queued = _controller.pendingSyncCount();
    _offlinePill->setText(QStringLiteral("Offline · %1 queued").arg(queued));
    _offlinePill->setVisible(queued > 0);
    const std::optional<QString> offline = _controller.offlineRatingLabel();
    _badgeText->setText(
        QStringLiteral("Rated “%1” — saved, will sync").arg(offline.value_or(QString())));
    _badge->setVisible(offline.has_value());

    // Both faces get the card whichever side is up, so a turn finds the right content on the other
    // side.
    const app_core::ReviewController::Card current = _controller.currentCard();
    _front->setCard(current);
    _back->setCard(current);
    _flipCard->setState(flipped, index);
    // Names what a tap will do next, so it changes with the side shown.
    _tapTarget->setAccessibleName(flipped ? QStringLiteral("Show prompt")
                                          : QStringLiteral("Reveal meaning"));
    // The word is drawn on the card, not said by it: a screen reader hears it here.
    _tapTarget->setAccessibleDescription(
        current ? QStringLiteral("Do you know “%1”?").arg(current->card.surfaceUnit) : QString());
    // reviewKeyEffect() takes 1 to 4 only on a flipped card, so the legend shows them only then.
    _rateLegend->setVisible(flipped);
    _flipLegend->setText(flipped ? QStringLiteral("flip back") : QStringLiteral("flip"));
}

// refresh() is needed as well, because the progress line gets its colours there and not in
// applyPalette().
void ReviewCardView::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
    refresh();
}

void ReviewCardView::applyPalette() {
    applyTextStyle(_position, _palette.mono(_palette.ink2, 12));
    // The pill stands on the screen's ground: its amber is moved just far enough to read there.
    const QColor amber =
        app_core::design::readableOn(settings::warningAmber(), _palette.background);
    // A change of style sheet puts back the palette a label had before it: the sheets first,
    // then the text colours.
    _offlinePill->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 9px; "
                                               "padding: 1px 8px; }")
                                    .arg(amber.name()));
    _badge->setStyleSheet(
        QStringLiteral(
            "#offlineBadge { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(_palette.card.name(), _palette.line.name()));
    // A radius of half the dot's 8 by 8 size makes it a circle. It uses the amber as given, while
    // the pill's is adjusted for reading.
    _badgeDot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(settings::warningAmber().name()));
    applyTextStyle(_offlinePill, _palette.chrome(12, amber));
    applyTextStyle(_badgeText, _palette.chrome(13, _palette.ink2));
    // The cast holds because the constructor puts nothing but a CardTapTarget in `_tapTarget`; the
    // header can't name the type, which is local to this file.
    static_cast<CardTapTarget*>(_tapTarget)->setLook(_palette.card, _palette.edge);
    // The rule is an empty widget that fills itself with its Window colour, so setting that one
    // role is enough to colour it.
    QPalette rule = _legendRule->palette();
    rule.setColor(QPalette::Window, _palette.line);
    _legendRule->setPalette(rule);
    for (QLabel* label : std::as_const(_legendTexts))
        applyTextStyle(label, _palette.chrome(12, _palette.ink3));
}

} // namespace tarvelo::review
