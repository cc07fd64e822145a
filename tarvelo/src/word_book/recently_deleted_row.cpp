/*
 * Draws one deleted entry as a faded card with an offset shadow, holding the entry's texts and a
 * button that runs the callback given to the constructor. The constructor leaves the entry's texts
 * unset, and setEntry supplies them. The colours live in a copy of the palette: recolour replaces
 * it, applyPalette restyles the labels from it and paintEvent reads it for the card.
 */
#include "tarvelo/src/word_book/recently_deleted_row.h"

#include "tarvelo/src/word_book/deleted_age.h"
#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

constexpr QPoint kShadow{4, 5};
constexpr qreal kRadius = 11;
constexpr qreal kFaded = 0.9;

} // namespace

RecentlyDeletedRow::RecentlyDeletedRow(const LivePalette& palette, std::function<void()> onRestore,
                                       QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _unit(textLabel(this))
    , _sentence(new HighlightedSentence(
          palette,
          {.fontSize = 14, .lineHeight = 1.45, .baseColor = palette.palette().ink3, .lineClamp = 1},
          this))
    , _keeps(textLabel(this, true))
    , _age(textLabel(this))
    , _restore(new app_core::design::ObQuietButton(palette, QStringLiteral("Restore"),
                                                   std::move(onRestore), this)) {
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(_unit);
    text->addWidget(_sentence);
    text->addWidget(_keeps);
    auto* row = new QHBoxLayout(this);
    // The shadow takes 4 px at the right and 5 px at the bottom, so the margins there are 16 and
    // 17 px and the content keeps 12 px inside the card.
    row->setContentsMargins(18, 12, 12 + kShadow.x(), 12 + kShadow.y());
    row->setSpacing(14);
    row->addLayout(text, 1);
    row->addWidget(_age, 0, Qt::AlignVCenter);
    row->addWidget(_restore, 0, Qt::AlignVCenter);
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(kFaded);
    setGraphicsEffect(fade);
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// While the contexts aren't loaded their number is unknown, so the line stays general. Once
// loaded, one context gives "its 1 sentence", and none or two give "its 0 sentences" or "its 2
// sentences".
QString RecentlyDeletedRow::restoreLine(const app_core::WordBookEntry& entry) {
    QString sentences = QStringLiteral("its sentences");
    if (entry.contextsLoaded)
        sentences = entry.contexts.size() == 1
                        ? QStringLiteral("its 1 sentence")
                        : QStringLiteral("its %1 sentences").arg(entry.contexts.size());
    return QStringLiteral("Restoring keeps %1 · review starts fresh").arg(sentences);
}

void RecentlyDeletedRow::setEntry(const app_core::WordBookEntry& entry, qint64 nowMs) {
    _unit->setText(entry.word.surfaceUnit);
    if (const auto context = entry.latestContext()) {
        _sentence->setSentence(QStringLiteral("“%1”").arg(context->contextText), std::nullopt,
                               std::nullopt);
        _sentence->show();
    } else {
        // Clears the text as well as hiding it, so the widget doesn't keep an earlier entry's
        // sentence.
        _sentence->setSentence(QString(), std::nullopt, std::nullopt);
        _sentence->hide();
    }
    _keeps->setText(restoreLine(entry));
    _age->setText(deletedAge(entry.deletedAt, nowMs));
}

QString RecentlyDeletedRow::shownText() const {
    QStringList parts{_unit->text()};
    // isVisibleTo(this) tells whether the sentence would show if the row did, so the answer holds
    // before the row is on screen.
    if (_sentence->isVisibleTo(this))
        parts << _sentence->text();
    parts << _keeps->text() << _age->text();
    return parts.join(QStringLiteral(" | "));
}

QWidget* RecentlyDeletedRow::restoreButton() const {
    return _restore;
}

void RecentlyDeletedRow::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

void RecentlyDeletedRow::applyPalette() {
    applyTextStyle(_unit, _palette.display(_palette.ink2, 18));
    applyTextStyle(_keeps, _palette.chrome(12, _palette.ink3));
    applyTextStyle(_age, _palette.mono(_palette.ink3, 11));
    update();
}

void RecentlyDeletedRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, 0, -kShadow.x(), -kShadow.y());
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // The shadow is the card's own shape moved by kShadow. It has to be filled first, so that the
    // card lies on top of it.
    painter.fillPath(shape.translated(kShadow), _palette.edge);
    painter.fillPath(shape, _palette.card);
    // A 1 px pen straddles its path, so moving the path in by half a pixel puts the stroke on
    // whole pixels.
    painter.setPen(QPen(_palette.line, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace tarvelo::word_book
