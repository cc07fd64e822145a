#pragma once

#include "tarvelo/src/word_book/explain_block.h"
#include "tarvelo_api/src/context.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

class HighlightedSentence;
class PageButton;

// One saved sentence of a word on its page. Viewing: the sentence with the word highlighted
// (or, once re-edited, plainly quoted), its in-sentence explanation and a foot with the
// date and, signed in, "Explain in this sentence", "Edit" and "Remove". Editing: a text field
// holding the draft, the save error, "Save" and "Cancel". The page owns the state; the card
// shows it and reports what the user asked for. Main thread.
class ContextCard : public QWidget {
    Q_OBJECT
public:
    struct State {
        api::ContextView context;
        // The word as saved.
        QString unit;
        bool signedIn = false;
        // The sentence was re-edited while the page is open.
        bool savedOk = false;
        std::optional<ExplainPhase> explain;
        bool editing = false;
        std::optional<QString> error;
    };

    struct Actions {
        std::function<void()> explain;
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> save;
        std::function<void()> cancel;
    };

    ContextCard(const app_core::design::LivePalette& palette, Actions actions,
                QWidget* parent = nullptr);

    // Entering edit mode fills a new field with the sentence's text and focuses it; leaving
    // it drops the field with its draft.
    void setState(const State& state);

    // The field's text; "" while not editing.
    QString draft() const;
    QPlainTextEdit* editor() const { return _editor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Ctrl+Return in the sentence being edited saves it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();
    void setEditing(bool editing, const QString& text);

    app_core::design::OnboardingPalette _palette;
    State _state;

    QWidget* _view;
    HighlightedSentence* _sentence;
    ExplainBlock* _explainBlock;
    PageButton* _explain;
    QLabel* _date;
    PageButton* _edit;
    PageButton* _remove;

    QWidget* _editBody;
    QPlainTextEdit* _editor = nullptr;
    QLabel* _hint;
    QLabel* _error;
    app_core::design::ObPrimaryButton* _save;
    app_core::design::ObQuietButton* _cancel;
};

} // namespace tarvelo::word_book
