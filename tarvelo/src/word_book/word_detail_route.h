#pragma once

#include "tarvelo/src/word_book/explain_block.h"
#include "tarvelo/src/word_book/nested_page.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvelo {
class SnackBarHost;
}

namespace tarvelo::app_core::design {
class ObQuietButton;
class SurfaceHeader;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

class ContextCard;
class MeaningBlock;
class PageButton;
class WordDetailHeader;

// The page of one saved word, pushed above the Word Book: the word with its meter, its
// meaning and every sentence it was saved with. Signed in, each sentence can be edited,
// removed or explained in place; the word can be deleted, with an Undo that stays on screen.
// Everything goes through the Word Book's controller, which the page is handed and never
// owns; once the controller is gone the page changes nothing. The per-sentence state lives as
// long as the page. Escape and Ctrl+W end every edit, or go back when none runs. Main thread.
class WordDetailRoute : public NestedPage {
    Q_OBJECT
public:
    struct Dependencies {
        app_core::WordBookController& controller;
        // The tapped word: the controller's own entry, which it updates in place.
        app_core::WordBookController::Entry entry;
        // The application's, outliving the page.
        SnackBarHost& snackBars;
        // Takes this page off the surface.
        std::function<void()> pop;
    };

    explicit WordDetailRoute(Dependencies dependencies, QWidget* parent = nullptr);

    // The sentences being edited, by context id.
    const QSet<QString>& editing() const { return _editing; }

protected:
    void closeKeyPressed() override;
    void paletteChanged() override;

private:
    void refresh();
    void refreshContexts(bool signedIn);
    ContextCard* cardFor(const QString& contextId);
    void applyPalette();

    QCoro::Task<void> explainCtx(QString contextId);
    void startEditCtx(const QString& contextId);
    void cancelEditCtx(const QString& contextId);
    QCoro::Task<void> saveCtx(QString contextId);
    QCoro::Task<void> removeCtx(QString contextId);
    void endEveryEdit();
    void deleteUnit();

    QPointer<app_core::WordBookController> _controller;
    app_core::WordBookController::Entry _entry;
    QPointer<SnackBarHost> _snackBars;
    std::function<void()> _pop;

    QSet<QString> _editing;
    QSet<QString> _savedOk;
    QHash<QString, QString> _ctxError;
    QHash<QString, ExplainPhase> _explain;
    QHash<QString, ContextCard*> _cards;

    app_core::design::SurfaceHeader* _surfaceHeader;
    QScrollArea* _scroll;
    WordDetailHeader* _header;
    QLabel* _meaningLabel;
    MeaningBlock* _meaning;
    QLabel* _contextsLabel;
    QLabel* _contextsCount;
    QLabel* _contextsStatus;
    app_core::design::ObQuietButton* _contextsRetry;
    QVBoxLayout* _cardColumn;
    QWidget* _deleteControls;
    QWidget* _deleteRule;
    PageButton* _deleteWord;
};

} // namespace tarvelo::word_book
