/*
 * Builds a working Word Book for tests in three steps: the constructor seeds the backend and
 * connects a fake host, start() opens the local store over the journal and makes the sign-in
 * controller, and openScreen() puts the screen in a window. They must run in that order, since
 * each uses what the one before made, and the journal must be filled before start(). After that a
 * test acts through click() and type() and reads the result through rows(), shownTexts() and
 * button(). Teardown goes the other way, from the window down to the native platform.
 */
#pragma once

#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/tests/fake_host.h"
#include "engine/in_process_messenger.h"
#include "platform/app_paths/app_paths.h"
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/claim_rows.h"
#include "tarvelo/src/capture_flow/repo_word_book.h"
#include "tarvelo/src/shell/surface_navigator.h"
#include "tarvelo/src/shell/surface_transitions.h"
#include "tarvelo/src/surface_hosts/fake_hide_timer.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tarvelo/src/word_book/word_book_row.h"
#include "tarvelo/src/word_book/word_book_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to sit in Qt's
// own, which these macros open when Qt is built with one. Failed comparisons then print the text
// itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* out) {
    *out << '"' << value.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tarvelo::word_book::testing {

using fake_backend::FakeBackend;
using fake_backend::Json;
using fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

// One journal line as the host keeps it: the word `unit` saved with `sentence`.
inline QVariantMap journalEntry(qint64 seq, const QString& unit, const QString& sentence) {
    // The row id and the capture time both come from seq: 3 gives "J-3" and a time 3 ms after the
    // base. A higher seq is thus a later capture, and entries with small numbers share one date.
    return {{QStringLiteral("seq"), seq},
            {QStringLiteral("clientRowId"), QStringLiteral("J-%1").arg(seq)},
            {QStringLiteral("installId"), QStringLiteral("INSTALL-1")},
            {QStringLiteral("surfaceUnit"), unit},
            {QStringLiteral("targetLanguage"), QStringLiteral("en")},
            {QStringLiteral("contextText"), sentence},
            {QStringLiteral("source"), QStringLiteral("ocr")},
            {QStringLiteral("capturedAt"), qint64(1700000000000) + seq}};
}

// The real parts behind a Word Book surface: the fake backend over HTTP, the local store in
// a fresh module folder fed by a fake host's journal, the sign-in controller wired to it as
// the shell wires it, and a window whose root carries the two hosts.
class WordBookScreenTest : public ::testing::Test {
protected:
    explicit WordBookScreenTest(const char* seed) {
        backend.seed(Json::parse(seed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        // Files left by an earlier test would bring its words into this one, so the folder goes
        // before start() opens the store.
        QDir(platform::app_paths::moduleFolder()).removeRecursively();
        std::tie(hostEnd, moduleEnd) = engine::InProcessMessenger::createPair();
        host = std::make_shared<capture_native::testing::FakeHost>(*hostEnd);
        // The journal is still empty here. Derived constructors and test bodies fill it
        // afterwards, up to the call of start().
        host->serveJournal(journal);
        host->answerWith(QStringLiteral("installId"), QStringLiteral("INSTALL-1"));
        // The platform instance is global and refers to this fixture's moduleEnd, so the
        // destructor has to take it out again.
        capture_native::CaptureNativePlatform::setInstance(
            std::make_unique<capture_native::MethodChannelCaptureNative>(*moduleEnd));
    }
    // The order matters. The screen in the window refers to the controller and the store, so the
    // window goes first; the controller's callbacks hold a bare pointer to the store, so the store
    // goes after it. The global platform instance is cleared last, before the channel ends it
    // refers to are destroyed as members. A test that did not get through start() has no
    // controller, hence the null check.
    ~WordBookScreenTest() override {
        window.reset();
        if (auth)
            auth->dispose();
        auth.reset();
        repository.reset();
        capture_native::CaptureNativePlatform::setInstance(nullptr);
    }

    // Opens the store over the journal so far and builds the sign-in controller; signed in
    // with `token` when given.
    void start(std::optional<QString> token = std::nullopt) {
        auto opened = awaitTask(CaptureRepository::open());
        // Ends start() alone, not the test, so a test that goes on to openScreen() would find no
        // store.
        ASSERT_TRUE(opened && *opened);
        repository = std::move(*opened);
        // The callbacks below keep this bare pointer. It stays good because the destructor drops
        // the controller before the store.
        CaptureRepository* repo = repository.get();
        auth = std::make_unique<app_core::auth::AuthController>(
            app_core::auth::AuthController::Dependencies{
                .api = *api,
                .sessionStore = sessionStore,
                .collectClaimRows = [repo]() -> QCoro::Task<std::vector<api::ClaimRow>> {
                    co_return collectClaimRows(*repo);
                },
                .installId = []() -> QCoro::Task<QString> {
                    co_return QStringLiteral("INSTALL-1");
                },
                .markClaimed =
                    [repo](const QStringList& ids, const QString& accountId) {
                        repo->markClaimed(ids, accountId);
                    },
                .anonymousCount = [repo] { return int(repo->anonymousWords().size()); },
            });
        // Signs in the way a returning reader does: the token is put in the session store and
        // restored, with no code asked for. It has to match a token in the seed, such as "t1".
        if (token) {
            sessionStore.setStored(*token);
            ASSERT_TRUE(awaitTask(auth->restore()));
            ASSERT_TRUE(auth->signedIn());
        }
    }

    // The Word Book as the shell opens it: a root surface above a first page, in a window of
    // its own.
    void openScreen() {
        openScreenWithoutSettling();
        waitSettled();
    }
    void openScreenWithoutSettling() {
        // Opening a second time replaces the window and deletes the old one with its screen. The
        // pointers set below then refer to the new widgets, so a test must not keep the old ones.
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new QWidget;
        layout->addWidget(root);
        modals = new ModalHost(root);
        hideTimer = new FakeHideTimer;
        // The host owns the timer; the bare pointer is kept so that a test can reach it.
        snackBars = new SnackBarHost(root, std::unique_ptr<HideTimer>(hideTimer));
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        navigator = new SurfaceNavigator;
        rootLayout->addWidget(navigator);
        // A plain page underneath gives popToFirst() something to return to when the Word Book is
        // closed.
        navigator->setFirst(new QWidget);
        screen = new WordBookScreen(WordBookScreen::Dependencies{
            .api = *api,
            .auth = *auth,
            .modals = *modals,
            .snackBars = *snackBars,
            .explanationLanguage = QStringLiteral("en"),
            .localBook = std::make_shared<RepoWordBook>(
                *repository,
                [auth = auth.get()] {
                    // The account is asked for at the time of the call, so the answer follows
                    // signing in and out while the screen stays open. Signed out, there is no id.
                    return auth->account() ? std::optional(auth->account()->id) : std::nullopt;
                }),
            .onClose = [this] { ++closes; },
            .saveFile = saveFile,
            .pushPage = [this](QWidget* page) { navigator->push(page, nestedSurfaceRoute()); },
            .popPage = [this] { navigator->pop(); },
        });
        navigator->push(screen, rootSurfaceRoute());
        window->show();
        window->activateWindow();
        // Key presses, focus and window shortcuts need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Until the list has loaded and every listed word's sentence has come.
    void waitSettled() {
        EXPECT_TRUE(waitUntil([this] {
            // A failed load also counts as settled, because its phase is no longer loading; tests
            // of failures rely on this. An empty list settles as soon as nothing is busy.
            if (screen->controller().phase() == app_core::WordBookPhase::loading || auth->busy() ||
                screen->syncing())
                return false;
            const app_core::EntryList& visible = screen->controller().visible();
            for (int i = 0; i < visible.size(); ++i)
                if (!visible.at(i)->contextsLoaded)
                    return false;
            return true;
        }));
        // Lets the widgets catch up with the controller's last change before a test reads them.
        tarvelo::testing::drainEvents();
    }

    // The visible rows, top to bottom, each as its texts.
    QStringList rows() const {
        // findChildren() follows the order of creation, not the place on screen, so the rows are
        // sorted by their height in the window. Rows that are scrolled out of view still count;
        // hidden ones do not.
        QList<WordBookRow*> found;
        for (WordBookRow* row : screen->findChildren<WordBookRow*>())
            if (row->isVisibleTo(screen.get()))
                found << row;
        std::sort(found.begin(), found.end(), [](WordBookRow* a, WordBookRow* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList lines;
        for (WordBookRow* row : found)
            lines << row->shownText();
        return lines;
    }

    // Every plain text shown on screen, including the hosts' dialogs and snack bars.
    QStringList shownTexts(QWidget* in = nullptr) const {
        // The search can be narrowed to one widget such as a dialog, but visibility is judged
        // against the whole window. A label inside a hidden page is therefore left out.
        QWidget* scope = in ? in : window.get();
        QStringList texts;
        for (QLabel* label : scope->findChildren<QLabel*>())
            if (label->isVisibleTo(window.get()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    bool showsText(const QString& text) const { return shownTexts().contains(text); }

    // Matches the whole label and skips hidden buttons. Null means there is no such button, which
    // tests use to check that an action is not offered.
    QAbstractButton* button(const QString& label, QWidget* in = nullptr) const {
        QWidget* scope = in ? in : window.get();
        for (QAbstractButton* candidate : scope->findChildren<QAbstractButton*>())
            if (candidate->text() == label && candidate->isVisibleTo(window.get()))
                return candidate;
        return nullptr;
    }
    QLineEdit* field(const QString& placeholder) const {
        for (QLineEdit* candidate : window->findChildren<QLineEdit*>())
            if (candidate->placeholderText() == placeholder && candidate->isVisibleTo(window.get()))
                return candidate;
        return nullptr;
    }
    void click(QWidget* target) {
        // A button that was not found fails the test here instead of crashing it. As with other
        // ASSERTs in helpers, the test itself goes on.
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Adds to what the field already holds, so a test that wants new text clears the field first.
    void type(QLineEdit* target, const QString& text) {
        ASSERT_TRUE(target);
        target->setFocus();
        QTest::keyClicks(target, text);
    }

    FakeBackend backend;
    std::unique_ptr<api::TarveloApi> api;
    app_core::auth::MemorySessionStore sessionStore;
    QVariantList journal;
    std::unique_ptr<engine::InProcessMessenger> hostEnd;
    std::unique_ptr<engine::InProcessMessenger> moduleEnd;
    std::shared_ptr<capture_native::testing::FakeHost> host;
    std::unique_ptr<CaptureRepository> repository;
    std::unique_ptr<app_core::auth::AuthController> auth;
    std::unique_ptr<QWidget> window;
    // The widget pointers here belong to the window's tree and are set anew by each opening of the
    // screen. They are of no use once the window is gone.
    ModalHost* modals = nullptr;
    SnackBarHost* snackBars = nullptr;
    // The snack bars' clock, owned by them.
    FakeHideTimer* hideTimer = nullptr;
    SurfaceNavigator* navigator = nullptr;
    // Turns null when the screen is deleted, so a test can check that the surface has really
    // closed.
    QPointer<WordBookScreen> screen;
    // Where the screen's exports go; none by default.
    exporting::SaveExportFile saveFile;
    // Counts requests to close. The screen is not removed by them, so several ways of closing can
    // be tried on one open screen.
    int closes = 0;
};

} // namespace tarvelo::word_book::testing
