#pragma once

#include "tarvelo/src/export/export_flow.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/design/palette.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tarvelo {
class ModalHost;
class SnackBarHost;
} // namespace tarvelo

namespace tarvelo::exporting {
class ExportButton;
}

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class SurfaceHeader;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

class EmptyInvite;
class MessageView;
class PageButton;
class SkeletonList;
class WordBookRow;

// The Word Book surface: the saved words with a search, the sync of words saved before
// sign-in and the way to sign in. Signed in (the client holds a token) the words come from
// the backend, signed out from the local book. Creates and owns its Word Book controller,
// loads it at once and again whenever the signed-in state flips; disposes it when it goes.
// A row opens the word's page and the toolbar the recently deleted words, both pushed above
// the surface and handed the controller. Escape and Ctrl+W close it. Main thread.
class WordBookScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        // All outlive the screen, except the modal host, which may go first.
        api::TarveloApi& api;
        app_core::auth::AuthController& auth;
        ModalHost& modals;
        SnackBarHost& snackBars;
        // The language of meanings and in-sentence explanations.
        QString explanationLanguage;
        // The words saved on this computer, used while signed out; none from settings.
        std::shared_ptr<app_core::LocalWordBook> localBook = nullptr;
        // Runs when Escape or Ctrl+W closes the surface; the caller pops the routes above
        // the first and hides the window.
        std::function<void()> onClose = {};
        // The header's back button, shown only with an action; also what closing does
        // without `onClose`.
        std::function<void()> onBack = {};
        QString backLabel = QStringLiteral("Back");
        // The capture shortcut's display text, shown as key caps in the empty Word Book.
        QString captureShortcutDisplay = QStringLiteral("Alt+E");
        // Where exports are saved; none where they cannot be.
        exporting::SaveExportFile saveFile = {};
        // Push a page (taken over) above the surface with the nested transition, and take
        // the top page off again: a word's page and the recently deleted words open so.
        std::function<void(QWidget* page)> pushPage = {};
        std::function<void()> popPage = {};
    };

    explicit WordBookScreen(Dependencies dependencies, QWidget* parent = nullptr);
    ~WordBookScreen() override;

    // The shortcut changed; the empty Word Book shows the new one.
    void setCaptureShortcutDisplay(const QString& display);
    // Words were saved elsewhere: the list loads again, keeping the search.
    void reload();

    const app_core::WordBookController& controller() const { return *_c; }
    bool syncing() const { return _syncing; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* buildToolbar();
    // The body's pages: loading, empty, failed, no results and the list.
    void buildBody();
    QScrollArea* buildList();
    void onAuthChanged();
    void refresh();
    void refreshToolbar(bool signedIn);
    void refreshBody(bool signedIn);
    void refreshRows(bool signedIn, const app_core::EntryList& shown);
    // Rows take the focus by keyboard: one Tab stop, the arrows, Home and End inside.
    void updateTabStop();
    void moveFocus(WordBookRow* from, int rows);
    // Delete on a row does what the word page's delete does.
    void deleteRow(WordBookRow* row);
    // Signed in, while the account's words load or failed to: the words on this computer.
    bool showsStandIns() const;
    void applyPalette();
    void closeSurface();
    void openDetail(const app_core::WordBookController::Entry& entry);
    void openRecentlyDeleted();
    void growListWhenNearEnd();
    // Sentences are fetched for the rows in view, a few at a time, on a later turn.
    void scheduleSentenceFetches();
    void fetchSentencesInView();
    QCoro::Task<void> fetchSentence(app_core::WordBookController::Entry entry);
    QCoro::Task<void> syncLocal();
    QCoro::Task<void> requestSignIn();
    QCoro::Task<void> exportWords();
    bool showSyncBanner() const;

    Dependencies _deps;
    // The host of the screen's dialogs, held weakly: the root may delete it first.
    QPointer<ModalHost> _modals;
    std::unique_ptr<app_core::WordBookController> _c;
    app_core::design::OnboardingPalette _palette;
    bool _syncing = false;
    bool _lastSignedIn = false;
    bool _refreshing = false;
    bool _refreshAgain = false;
    QPointer<QWidget> _signInDialog;
    QPointer<QWidget> _exportDialog;
    // How many rows of the list exist; more are built as the list scrolls near its end.
    int _wantedRows;
    QHash<QString, WordBookRow*> _rows;
    // The rows in list order, and how many the list they show holds.
    QList<WordBookRow*> _rowOrder;
    int _shownTotal = 0;
    // The word of the row that is the list's Tab stop.
    QString _tabStopId;
    int _sentenceFetches = 0;
    bool _sentenceFetchPending = false;

    app_core::design::SurfaceHeader* _header;
    QLabel* _headerMeta;
    QLabel* _count;
    PageButton* _recentlyDeleted;
    QLineEdit* _search;
    QAction* _clearSearch;
    exporting::ExportButton* _exportButton;
    QWidget* _divider;
    QWidget* _syncBanner;
    QLabel* _syncText;
    app_core::design::ObPrimaryButton* _syncButton;
    QWidget* _standInBanner;
    QLabel* _standInText;
    app_core::design::ObPrimaryButton* _standInRetry;
    QStackedWidget* _body;
    QWidget* _loadingPage;
    QWidget* _emptyPage;
    QWidget* _errorPage;
    QWidget* _noResultsPage;
    SkeletonList* _skeleton;
    EmptyInvite* _emptyInvite;
    MessageView* _errorView;
    MessageView* _noResults;
    QScrollArea* _listArea;
    QWidget* _preLoginBanner;
    QLabel* _preLoginText;
    app_core::design::ObPrimaryButton* _signInButton;
    QVBoxLayout* _rowColumn;
};

} // namespace tarvelo::word_book
