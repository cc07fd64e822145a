/*
 * Draws a sentence card that holds two bodies in one column, one for viewing and one for editing,
 * and shows one at a time. Data comes in through setState(), which fills the widgets and calls
 * setEditing() when the mode changes; user input goes out through the Actions callbacks given to
 * the buttons. The text field exists only during an edit, so code that touches `_editor` checks it
 * for null. Colours come from the card's own palette copy, which recolour() replaces before
 * applyPalette() restyles the widgets.
 */
#include "tarvelo/src/word_book/context_card.h"

#include "tarvelo/src/word_book/card_measures.h"
#include "tarvelo/src/word_book/meter.h"
#include "tarvelo/src/word_book/page_button.h"
#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"
#include "tarvelo_app_core/src/word_book/context_span.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;

namespace {

constexpr int kEditorHeight = 96;

} // namespace

// Members are initialised in the order the header declares them, so `_view` and `_editBody` must
// stay declared ahead of the widgets that take them as parent. The explain action goes to both the
// block and the button.
ContextCard::ContextCard(const LivePalette& palette, Actions actions, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _view(new QWidget(this))
    , _sentence(new HighlightedSentence(palette, {.fontSize = 15.5, .lineHeight = 1.55}, _view))
    , _explainBlock(new ExplainBlock(palette, actions.explain, _view))
    , _explain(new PageButton(QStringLiteral("Explain in this sentence"), std::nullopt,
                              PageButton::Look::outlined, actions.explain, _view))
    , _date(textLabel(_view))
    , _edit(new PageButton(QStringLiteral("Edit"), PageIcon::pencil, PageButton::Look::text,
                           actions.edit, _view))
    , _remove(new PageButton(QStringLiteral("Remove"), PageIcon::trash, PageButton::Look::text,
                             actions.remove, _view))
    , _editBody(new QWidget(this))
    , _hint(textLabel(_editBody, true))
    , _error(textLabel(_editBody, true))
    , _save(new app_core::design::ObPrimaryButton(palette, QStringLiteral("Save"), actions.save,
                                                  _editBody))
    , _cancel(new app_core::design::ObQuietButton(palette, QStringLiteral("Cancel"), actions.cancel,
                                                  _editBody)) {
    _hint->setText(
        QStringLiteral("Editing this sentence clears its saved “in this sentence” explanation"));

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    foot->addWidget(_explain);
    foot->addStretch(1);
    foot->addWidget(_date);
    foot->addWidget(_edit);
    foot->addWidget(_remove);
    auto* view = new QVBoxLayout(_view);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(12);
    view->addWidget(_sentence);
    view->addWidget(_explainBlock);
    view->addLayout(foot);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(_save);
    buttons->addWidget(_cancel);
    buttons->addStretch(1);
    auto* edit = new QVBoxLayout(_editBody);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(8);
    edit->addWidget(_hint);
    edit->addWidget(_error);
    edit->addLayout(buttons);
    // Matches the initial `_state.editing` of false, so a first state that is already editing
    // counts as a change and creates the field.
    _editBody->hide();

    auto* column = new QVBoxLayout(this);
    // The right and bottom margins include the shadow offset, 18 + 4 = 22 and 14 + 5 = 19, because
    // paintEvent() draws the shadow inside the widget's own rectangle.
    column->setContentsMargins(18, 16, 18 + kCardShadow.x(), 14 + kCardShadow.y());
    column->addWidget(_view);
    column->addWidget(_editBody);
    // Styles the widgets from the copy taken at construction; later palettes come in through the
    // callback.
    applyPalette();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void ContextCard::setState(const State& state) {
    // Read before `_state` is overwritten, otherwise the change of mode could not be seen.
    const bool wasEditing = _state.editing;
    _state = state;
    const api::ContextView& context = state.context;
    _view->setVisible(!state.editing);
    _editBody->setVisible(state.editing);
    // Runs only on a change of mode. A new state during an edit, such as one carrying a save
    // error, therefore keeps the field and the draft typed in it.
    if (state.editing != wasEditing)
        setEditing(state.editing, context.contextText);

    // The word stays marked in an edited sentence: where it stood, or where it stands now.
    // Between the quotes of a saved edit it sits one character further on.
    const auto span = app_core::spanAfterEdit(context.contextText, state.unit, context.spanStart,
                                              context.spanEnd);
    // In "The fox ran" the word spans 4 to 7; with the opening quote in front it is marked from 5
    // to 8. Without a span, both ends are passed as none and nothing is shifted.
    const qint64 shift = state.savedOk ? 1 : 0;
    _sentence->setSentence(state.savedOk ? QStringLiteral("“%1”").arg(context.contextText)
                                         : context.contextText,
                           span ? std::optional(span->first + shift) : std::nullopt,
                           span ? std::optional(span->second + shift) : std::nullopt);
    _explainBlock->setExplanation(context, state.explain, state.unit);
    // Both meanings are needed: with just one of them the sentence does not count as explained,
    // and the Explain button can still show.
    const bool glossed = context.sentenceMeaning && context.wordMeaning;
    // Any explain phase hides the button, whichever phase it is, so it does not stand beside the
    // block's own display of that phase.
    _explain->setVisible(state.signedIn && !glossed && !state.explain);
    _date->setText(shortDate(context.createdAt));
    _edit->setVisible(state.signedIn);
    _remove->setVisible(state.signedIn);

    // The warning concerns losing an explanation, so it shows only where there is one to lose.
    _hint->setVisible(glossed);
    _error->setText(state.error.value_or(QString()));
    _error->setVisible(state.error.has_value());
    update();
}

void ContextCard::setEditing(bool editing, const QString& text) {
    // The key or button that ends the edit may still be on its way through the field.
    if (_editor) {
        // Hidden now and deleted later; setting the pointer to null makes draft() return an empty
        // string immediately.
        _editor->hide();
        _editor->deleteLater();
        _editor = nullptr;
    }
    if (!editing)
        return;
    _editor = new QPlainTextEdit(_editBody);
    _editor->setPlainText(text);
    _editor->setFixedHeight(kEditorHeight);
    // A sentence has no tabs: Tab goes on to Save and Cancel.
    _editor->setTabChangesFocus(true);
    _editor->setAccessibleName(QStringLiteral("Sentence"));
    _editor->setAccessibleDescription(QStringLiteral("Ctrl+Return saves, Esc cancels"));
    // Key presses reach the field before the card, so Ctrl+Return has to be caught by a filter on
    // the field.
    _editor->installEventFilter(this);
    // Made after the buttons, the editor would come last in the Tab order.
    QWidget::setTabOrder(_editor, _save);
    QWidget::setTabOrder(_save, _cancel);
    _editor->moveCursor(QTextCursor::End);
    // Index 0 puts the field above the hint, the error and the buttons. The cast relies on the
    // constructor having given `_editBody` a QVBoxLayout.
    static_cast<QVBoxLayout*>(_editBody->layout())->insertWidget(0, _editor);
    // The field did not exist when the palette was last applied, so it gets its font and colours
    // here.
    applyPalette();
    // A child added to a visible parent stays hidden until shown. setState() has made `_editBody`
    // visible by now, so the field can appear and take the focus.
    _editor->show();
    _editor->setFocus(Qt::OtherFocusReason);
}

bool ContextCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _editor && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        // The keypad flag is masked out, so Ctrl with the keypad's Enter saves too, while
        // Ctrl+Shift+Return does not match. Returning true keeps the key from the field, and the
        // save goes through the button like a mouse click.
        if (enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            _save->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ContextCard::draft() const {
    return _editor ? _editor->toPlainText() : QString();
}

void ContextCard::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    applyPalette();
}

// Runs at construction, on each palette change and when a field is created, so it has to work with
// and without `_editor`.
void ContextCard::applyPalette() {
    const QFont buttonFont = _palette.chrome(13, std::nullopt, 1.3, 0, QFont::DemiBold).font;
    const QFont smallFont = _palette.chrome(12, std::nullopt, 1.3, 0, QFont::DemiBold).font;
    _explain->setLook(_palette.accent, buttonFont);
    _edit->setLook(_palette.ink2, smallFont);
    _remove->setLook(_palette.danger, smallFont);
    applyTextStyle(_date, _palette.mono(_palette.ink3, 11));
    applyTextStyle(_hint, _palette.chrome(12, _palette.ink3));
    // Italic is added to the font the label has after applyTextStyle(), so it must come after that
    // call.
    QFont hintFont = _hint->font();
    hintFont.setItalic(true);
    _hint->setFont(hintFont);
    applyTextStyle(_error, _palette.chrome(13, _palette.danger));
    if (_editor) {
        _editor->setFont(_palette.body(15.5).font);
        // QColor::name() gives "#rrggbb" without alpha, so a translucent palette colour would come
        // out opaque here.
        _editor->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: "
                           "1px solid %3; border-radius: 8px; padding: 6px; }")
                .arg(_palette.card.name(), _palette.ink.name(), _palette.line.name()));
    }
    update();
}

void ContextCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the shadow's strip free: a widget of 300 by 100 draws a card of 296 by 95.
    const QRectF card = QRectF(rect()).adjusted(0, 0, -kCardShadow.x(), -kCardShadow.y());
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    // While editing, the card has no shadow and an accent border. Insetting by half the pen's
    // width, 0.75 of 1.5, keeps the stroke inside the card.
    if (_state.editing) {
        painter.fillPath(shape, _palette.card);
        painter.setPen(QPen(_palette.accent, 1.5));
        painter.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), kCardRadius, kCardRadius);
        return;
    }
    // The shadow is the card's shape moved by 4 and 5 and painted first; the card then covers all
    // but the strip at the right and bottom.
    painter.fillPath(shape.translated(kCardShadow), _palette.edge);
    painter.fillPath(shape, _palette.card);
    painter.setPen(QPen(_palette.line, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

} // namespace tarvelo::word_book
