/*
 * Drives the review screen with key presses and mouse clicks, then checks the labels in view, the
 * controller's phase and the requests the fake backend received. A test stages the backend first,
 * restores a stored session if it needs an account, opens the screen and waits for a phase or a
 * card before it acts. Flips and ratings show in the controller at once, while loads, card turns
 * and requests take time and are polled with waitUntil.
 */
#include "tarvelo/src/review/marked_sentence.h"
#include "tarvelo/src/review/rating_button.h"
#include "tarvelo/src/review/review_card_view.h"
#include "tarvelo/src/review/review_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_app_core/src/design/flip_card.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/label_checks.h"
#include "tests/support/qstring_printer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvelo::review;
using tarvelo::app_core::ReviewPhase;
using tarvelo::app_core::auth::AuthController;
using tarvelo::app_core::auth::MemorySessionStore;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::Json;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

namespace {

// u1 has "ran" due with its sentence and "tide" new without one.
constexpr char kSeed[] = R"({
  "explanations": {"ran": {"summary": "moved fast", "readings": [{"ipaUs": "", "ipaUk": "",
     "senses": [{"pos": "verb", "gloss": "moved quickly on foot"}]}],
     "origin": {"core": "Old English rinnan", "evolution": []}}},
  "accounts": [{"id": "u1", "email": "reader@example.test", "token": "t1", "words": [
    {"id": "d1", "surface_unit": "ran", "target_language": "en",
     "fsrs": {"stability": 1.0, "difficulty": 5.0, "due_at": 1, "state": "review", "reps": 1,
              "lapses": 0, "last_review_at": 1},
     "contexts": [{"id": "c1", "text": "I ran home.", "span_start": 2, "span_end": 5}]},
    {"id": "n1", "surface_unit": "tide", "target_language": "en"}]}]})";

// The real review controller and sign-in controller over the fake backend, the screen in a
// window of its own with the keyboard focus.
class ReviewScreenTest : public ::testing::Test {
protected:
    // Leaves the user signed out: the backend knows the accounts, but the session store holds no
    // token until a test puts one there and calls restore.
    ReviewScreenTest() {
        backend.seed(Json::parse(kSeed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        auth = std::make_unique<AuthController>(
            AuthController::Dependencies{.api = *api, .sessionStore = store});
    }
    // The screen was built on the client and the sign-in controller, so it goes first. The
    // controller is disposed while the backend, client and store it works with still exist.
    ~ReviewScreenTest() override {
        screen.reset();
        auth->dispose();
    }

    // Signs in as u1, whose token in the seed is t1, by restoring a stored session instead of
    // going through the panel. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void signIn() {
        store.setStored(QStringLiteral("t1"));
        ASSERT_TRUE(awaitTask(auth->restore()));
        ASSERT_TRUE(auth->signedIn());
    }

    // The close callback only counts, so the screen stays alive and a test can go on looking at
    // it. Call this after the failures and the session are staged, since a screen opened on a
    // signed-in account starts loading.
    void open() {
        screen = std::make_unique<ReviewScreen>(ReviewScreen::Dependencies{
            .api = *api,
            .auth = *auth,
            .explanationLanguage = QStringLiteral("en"),
            .onClose = [this] { ++closes; },
        });
        screen->resize(760, 640);
        screen->show();
        screen->activateWindow();
        // Without an active window there is no focus widget, and key() would have nothing to send
        // to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    // Switches the application's theme; true once the card's faces took the new ground.
    bool useTheme(bool dark) {
        QPalette palette = QApplication::palette();
        // Only the window colour changes, from 0x20 grey for dark to 0xef grey for light; the
        // screen has to choose its own palette from that. The setting belongs to the whole
        // application and stays after the call, and both loops over the themes end on light.
        palette.setColor(QPalette::Window,
                         dark ? QColor(0x20, 0x20, 0x20) : QColor(0xef, 0xef, 0xef));
        QApplication::setPalette(palette);
        const auto ground = (dark ? tarvelo::app_core::design::OnboardingPalette::dark()
                                  : tarvelo::app_core::design::OnboardingPalette::light());
        // A card face is known by filling its own background with the card colour of the wanted
        // theme. One such widget ends the wait.
        return waitUntil([&] {
            for (const auto* face : screen->findChildren<QWidget*>())
                if (face->autoFillBackground() &&
                    face->palette().color(QPalette::Window) == ground.card)
                    return true;
            return false;
        });
    }

    ReviewPhase phase() const { return screen->controller().phase(); }
    bool waitForPhase(ReviewPhase wanted) {
        return waitUntil([&] { return phase() == wanted; });
    }
    // Until the current card's sentence and meaning have come.
    bool waitForCard() {
        // A card without a sentence also gets its context flag set, so the wait ends for "tide"
        // too. For the meaning, any status but loading will do, a failed one included.
        return waitUntil([&] {
            const auto card = screen->controller().currentCard();
            return phase() == ReviewPhase::card && card && card->contextLoaded &&
                   card->meaningStatus != tarvelo::app_core::MeaningStatus::loading;
        });
    }

    // Sends the key to whichever widget has the focus, not to the screen by name. That way a test
    // also notices when a click or a sign-in has left the focus where the screen gets no keys.
    // Events posted by the key are run before it returns.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    // Every label text on screen.
    QStringList shown() const {
        QStringList texts;
        // Visibility is asked relative to the screen, so labels on the hidden side of the card or
        // on another page are left out.
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisibleTo(screen.get()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    // Matches a whole label, not part of one: "flip" is not found when only "flip back" is in
    // view.
    bool shows(const QString& text) const { return shown().contains(text); }
    std::string shownText() const { return shown().join(QStringLiteral(" | ")).toStdString(); }

    // The sentence on the side of the card in view.
    const MarkedSentence* sentence() const {
        // Null when no sentence is in view, as on a front that shows the bare word.
        for (const MarkedSentence* candidate : screen->findChildren<MarkedSentence*>())
            if (candidate->isVisibleTo(screen.get()))
                return candidate;
        return nullptr;
    }
    // Finds a button or similar widget by its exact text among those in view; null when there is
    // none.
    template <typename T> T* shownWidget(const QString& text) const {
        for (T* candidate : screen->findChildren<T*>())
            if (candidate->text() == text && candidate->isVisibleTo(screen.get()))
                return candidate;
        return nullptr;
    }
    QLineEdit* field(const QString& placeholder) const {
        for (QLineEdit* candidate : screen->findChildren<QLineEdit*>())
            if (candidate->placeholderText() == placeholder && candidate->isVisibleTo(screen.get()))
                return candidate;
        return nullptr;
    }

    // Gives the ratings posted one by one, in the order received. Ratings sent later from the
    // queue go to /sync and are not counted here.
    std::vector<int> ratingsReceived() const {
        std::vector<int> ratings;
        for (const auto& request : backend.requestsTo("POST", "/review"))
            ratings.push_back(request.json()["rating"].get<int>());
        return ratings;
    }

    // Members are destroyed in reverse order, so the backend outlives the client, and both the
    // client and the store outlive the sign-in controller. Keep this order when adding one.
    FakeBackend backend;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
    MemorySessionStore store;
    std::unique_ptr<AuthController> auth;
    std::unique_ptr<ReviewScreen> screen;
    int closes = 0;
};

} // namespace

// Walks the seeded set by keyboard alone: "ran" is turned, turned back, turned again and rated 3,
// then "tide" is rated 4 from the number pad. The legend at each step has to offer just what the
// keys do on that side.
TEST_F(ReviewScreenTest, FlippingAndRatingGoesThroughTheSetAndTheBackendGetsEachRating) {
    signIn();
    open();
    ASSERT_TRUE(waitForCard()) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("1 / 2"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("DO YOU KNOW THIS WORD HERE?"))) << shownText();
    ASSERT_TRUE(sentence());
    EXPECT_EQ(sentence()->text(), QStringLiteral("I ran home."));
    EXPECT_EQ(sentence()->markedText(), QStringLiteral("ran"));
    EXPECT_TRUE(shows(QStringLiteral("flip")));
    EXPECT_FALSE(shows(QStringLiteral("rate")));

    // A digit on the front does nothing.
    key(Qt::Key_3);
    EXPECT_EQ(screen->controller().index(), 0);
    EXPECT_FALSE(screen->controller().flipped());

    key(Qt::Key_Space);
    ASSERT_TRUE(screen->controller().flipped());
    // The controller is flipped at once but the card turns over time, so the texts of the back are
    // read only when the turn has ended.
    ASSERT_TRUE(waitUntil([&] { return !screen->cardView().flipCard().isTurning(); }));
    EXPECT_TRUE(shows(QStringLiteral("moved quickly on foot"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("verb"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("YOUR SENTENCE"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("flip back")));
    EXPECT_TRUE(shows(QStringLiteral("rate")));
    RatingButton* forget = shownWidget<RatingButton>(QStringLiteral("Forget"));
    ASSERT_TRUE(forget);
    EXPECT_EQ(forget->accessibleName(), QStringLiteral("Forget (key 1)"));
    // A button that took the focus on a click would keep the next key from the screen.
    EXPECT_EQ(forget->focusPolicy(), Qt::NoFocus);

    // Space on the back turns it to the front again; the legend follows.
    key(Qt::Key_Space);
    EXPECT_FALSE(screen->controller().flipped());
    EXPECT_TRUE(shows(QStringLiteral("flip")));
    EXPECT_FALSE(shows(QStringLiteral("rate")));

    key(Qt::Key_Return);
    // Sent without waiting for the turn to end: a rating counts as soon as the controller is
    // flipped. The next card then starts on its front.
    key(Qt::Key_3);
    EXPECT_EQ(screen->controller().index(), 1);
    EXPECT_FALSE(screen->controller().flipped());
    ASSERT_TRUE(waitForCard());
    EXPECT_TRUE(shows(QStringLiteral("2 / 2"))) << shownText();
    // Without a sentence the word is the prompt.
    EXPECT_TRUE(shows(QStringLiteral("DO YOU KNOW THIS WORD?"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("tide"))) << shownText();

    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(screen->controller().flipped());
    key(Qt::Key_4, Qt::KeypadModifier);
    // Read without a wait, because the set ends with the last rating and not with the backend's
    // answer. The requests themselves are waited for below.
    ASSERT_EQ(phase(), ReviewPhase::done);
    EXPECT_TRUE(shows(QStringLiteral("That’s the set."))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("2 reviewed today"))) << shownText();

    ASSERT_TRUE(waitUntil([&] { return ratingsReceived().size() == 2; }));
    // Keys 3 and 4 go out as the numbers 3 and 4, the first for d1 and the second for n1.
    EXPECT_EQ(ratingsReceived(), (std::vector<int>{3, 4}));
    const auto requests = backend.requestsTo("POST", "/review");
    EXPECT_EQ(requests[0].json()["word_id"], "d1");
    EXPECT_EQ(requests[1].json()["word_id"], "n1");

    EXPECT_EQ(closes, 0);
    // Return flipped a card earlier in this test; in the done phase the same key closes, and
    // exactly once.
    key(Qt::Key_Return);
    EXPECT_EQ(closes, 1);
}

// Goes the same way with the mouse: a click on the card turns it and a click on Hard rates it. The
// accessible name tells what a click will do, so it changes with the side, while the description
// keeps naming the word.
TEST_F(ReviewScreenTest, ARatingButtonAndATapOnTheCardWorkLikeTheirKeys) {
    signIn();
    open();
    ASSERT_TRUE(waitForCard());
    // The card says which word it asks about, on either side.
    EXPECT_EQ(screen->cardView().card()->accessibleDescription(),
              QStringLiteral("Do you know “ran”?"));
    // The view hands out its card as const, but a simulated click needs a mutable widget.
    QTest::mouseClick(const_cast<QWidget*>(screen->cardView().card()), Qt::LeftButton);
    ASSERT_TRUE(screen->controller().flipped());
    EXPECT_EQ(screen->cardView().card()->accessibleName(), QStringLiteral("Show prompt"));
    EXPECT_EQ(screen->cardView().card()->accessibleDescription(),
              QStringLiteral("Do you know “ran”?"));
    ASSERT_TRUE(waitUntil([&] { return !screen->cardView().flipCard().isTurning(); }));
    RatingButton* hard = shownWidget<RatingButton>(QStringLiteral("Hard"));
    ASSERT_TRUE(hard);
    QTest::mouseClick(hard, Qt::LeftButton);
    EXPECT_EQ(screen->controller().index(), 1);
    EXPECT_EQ(screen->cardView().card()->accessibleName(), QStringLiteral("Reveal meaning"));
    EXPECT_EQ(screen->cardView().card()->accessibleDescription(),
              QStringLiteral("Do you know “tide”?"));
    // The screen still has the keys.
    key(Qt::Key_Space);
    EXPECT_TRUE(screen->controller().flipped());
    ASSERT_TRUE(waitUntil([&] { return ratingsReceived().size() == 1; }));
    // Hard is sent as 2.
    EXPECT_EQ(ratingsReceived(), std::vector<int>{2});
}

// A rating that gets a 503 still moves the review on. It is queued, the screen says so, and the
// queue goes to /sync when the set ends.
TEST_F(ReviewScreenTest, ARatingTheBackendRefusesShowsItWaitsToSync) {
    backend.failRoute("POST", "/review", RouteFailure::answer(503));
    signIn();
    open();
    ASSERT_TRUE(waitForCard());
    key(Qt::Key_Space);
    key(Qt::Key_2);
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Rated “Hard” — saved, will sync")); }))
        << shownText();
    EXPECT_TRUE(shows(QStringLiteral("Offline · 1 queued"))) << shownText();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_TRUE(useTheme(dark));
        // The helper lists the labels that are hard to read, and joining them makes a failure name
        // them. Checked here because the queue notices show only in this state.
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(*screen).join(u'\n').toStdString(), "");
    }

    // The last rating ends the set, which sends the queue.
    backend.clearFailures();
    key(Qt::Key_Space);
    key(Qt::Key_1);
    EXPECT_EQ(phase(), ReviewPhase::done);
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("POST", "/sync").empty(); }));
    const Json sent = backend.requestsTo("POST", "/sync")[0].json();
    // The queue holds just the refused Hard, sent as 2. The rating 1 given after the failure was
    // lifted is not in it.
    ASSERT_EQ(sent["events"].size(), 1u);
    EXPECT_EQ(sent["events"][0]["rating"], 2);
}

// Takes the whole way from the gate to the first card: email, code, loading, and then the keyboard
// back with the screen.
TEST_F(ReviewScreenTest, SignedOutShowsTheGateAndSigningInThereLoadsTheCards) {
    open();
    ASSERT_TRUE(waitForPhase(ReviewPhase::signedOut));
    EXPECT_TRUE(shows(QStringLiteral("Review syncs across your devices"))) << shownText();
    // The gate's long text wraps differently at each width, so a height worked out for the wrong
    // width would show up as a cut label at one of them.
    for (const QSize size : {QSize(760, 640), QSize(560, 720), QSize(1280, 900)}) {
        SCOPED_TRACE(size.width());
        screen->resize(size);
        // Lets the layout settle before the labels are measured.
        QApplication::processEvents();
        EXPECT_EQ(tarvelo::testing::clippedLabels(*screen).join(u'\n').toStdString(), "");
    }
    // Enter does nothing on the gate, neither closing the screen nor asking for cards. The due
    // list is not requested at all while signed out.
    key(Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(backend.requestsTo("GET", "/review/due").empty());

    QTest::mouseClick(shownWidget<QAbstractButton>(QStringLiteral("Continue with email")),
                      Qt::LeftButton);
    QTest::keyClicks(field(QStringLiteral("you@example.com")),
                     QStringLiteral("reader@example.test"));
    QTest::mouseClick(shownWidget<QAbstractButton>(QStringLiteral("Send code")), Qt::LeftButton);
    // The code field appears only after the request for a code is answered, so it is polled for
    // before it is used.
    ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("6-digit code")) != nullptr; }));
    QLineEdit* code = field(QStringLiteral("6-digit code"));
    QTest::keyClicks(code, QStringLiteral("123456"));
    // Return is sent to the field itself and submits the code.
    QTest::keyClick(code, Qt::Key_Return);

    ASSERT_TRUE(waitForCard()) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("1 / 2"))) << shownText();
    // The keys reach the screen again.
    key(Qt::Key_Space);
    EXPECT_TRUE(screen->controller().flipped());
    key(Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

// The sign-out is made on the controller, with no widget involved, so the screen has to notice it
// by itself and drop the open card.
TEST_F(ReviewScreenTest, SigningOutElsewhereTurnsTheScreenIntoTheGate) {
    signIn();
    open();
    ASSERT_TRUE(waitForCard());
    ASSERT_TRUE(awaitTask(auth->signOut()));
    ASSERT_TRUE(waitForPhase(ReviewPhase::signedOut));
    EXPECT_TRUE(shows(QStringLiteral("Review syncs across your devices"))) << shownText();
}

TEST_F(ReviewScreenTest, AFailedLoadOffersTryAgainAndEnterRetries) {
    // Only the first request for the due list fails; the retry gets the normal answer.
    backend.failRoute("GET", "/review/due", RouteFailure::answer(503).times(1));
    signIn();
    open();
    ASSERT_TRUE(waitForPhase(ReviewPhase::error));
    EXPECT_TRUE(shows(QStringLiteral("Review didn’t load"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("Couldn’t load your review — check your connection.")))
        << shownText();
    EXPECT_TRUE(shownWidget<QAbstractButton>(QStringLiteral("Try again")));
    QApplication::processEvents();
    EXPECT_EQ(tarvelo::testing::clippedLabels(*screen).join(QLatin1Char('\n')).toStdString(), "");
    // Enter retries without the button being clicked or focused.
    key(Qt::Key_Return);
    EXPECT_TRUE(waitForCard()) << shownText();
}

// Account u2 has no words, which is a different phase from having words with none due.
TEST_F(ReviewScreenTest, NothingCapturedNamesTheCaptureShortcutAndEnterCloses) {
    backend.withState([](auto& state) {
        state.seed(Json::parse(R"({"accounts": [{"id": "u2", "token": "t2"}]})"));
    });
    store.setStored(QStringLiteral("t2"));
    ASSERT_TRUE(awaitTask(auth->restore()));
    open();
    ASSERT_TRUE(waitForPhase(ReviewPhase::nothingCaptured));
    // Set after the page is already in view, so the text has to change in place.
    screen->setCaptureShortcutDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_TRUE(shows(QStringLiteral("Capture words with Ctrl+Shift+K while you read on this "
                                     "computer — they’ll arrive here to review.")))
        << shownText();
    EXPECT_TRUE(shows(QStringLiteral("to close"))) << shownText();
    QApplication::processEvents();
    EXPECT_EQ(tarvelo::testing::clippedLabels(*screen).join(QLatin1Char('\n')).toStdString(), "");
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(closes, 1);
}

// The saved span is only a hint: when it no longer covers the word, the word is looked up in the
// sentence.
TEST_F(ReviewScreenTest, AnEditedSentenceStillMarksTheWordWhereItNowStands) {
    // The sentence was edited after the capture: its saved span lies on other letters now.
    backend.withState([](auto& state) {
        // Span 3 to 6 of this text covers "ter" in "Yesterday", while "owl" stands at 13 to 16.
        state.seed(Json::parse(R"({"accounts": [{"id": "u4", "token": "t4", "words": [
          {"id": "a1", "surface_unit": "owl", "contexts": [
            {"id": "c1", "text": "Yesterday an owl hooted.", "span_start": 3, "span_end": 6}]}]}]})"));
    });
    store.setStored(QStringLiteral("t4"));
    ASSERT_TRUE(awaitTask(auth->restore()));
    open();
    ASSERT_TRUE(waitForCard());
    ASSERT_TRUE(sentence());
    EXPECT_EQ(sentence()->markedText(), QStringLiteral("owl"));
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return sentence() && sentence()->text().contains("hooted"); }));
    EXPECT_EQ(sentence()->markedText(), QStringLiteral("owl"));
}

// The first request for contexts is answered normally and later ones take 800 ms. The second card
// therefore opens before its sentence is there and has to update while in view.
TEST_F(ReviewScreenTest, ASentenceThatComesLateReplacesTheWordOnTheFront) {
    backend.withState([](auto& state) {
        // The span 4 to 8 of "The tide turned." covers "tide"; the context of "owl" has no span.
        state.seed(Json::parse(R"({"accounts": [{"id": "u3", "token": "t3", "words": [
          {"id": "a1", "surface_unit": "owl", "contexts": [{"id": "c3", "text": "An owl."}]},
          {"id": "a2", "surface_unit": "tide", "contexts": [
            {"id": "c4", "text": "The tide turned.", "span_start": 4, "span_end": 8}]}]}]})"));
    });
    // The second card's sentence, fetched while the first card shows, comes late.
    backend.failRoute("GET", "/contexts",
                      RouteFailure::slow(std::chrono::milliseconds(800)).skipping(1));
    store.setStored(QStringLiteral("t3"));
    ASSERT_TRUE(awaitTask(auth->restore()));
    open();
    ASSERT_TRUE(waitForCard());
    key(Qt::Key_Space);
    // Rates the first card while the second sentence is still on its way. The checks that follow
    // count on the delay not having run out.
    key(Qt::Key_3);
    ASSERT_EQ(screen->controller().index(), 1);
    EXPECT_TRUE(shows(QStringLiteral("DO YOU KNOW THIS WORD?"))) << shownText();
    EXPECT_TRUE(shows(QStringLiteral("tide"))) << shownText();

    // The late sentence takes the place of the bare word, and the question gains its "HERE".
    ASSERT_TRUE(waitUntil([&] { return sentence() && sentence()->markedText() == "tide"; }));
    EXPECT_TRUE(shows(QStringLiteral("DO YOU KNOW THIS WORD HERE?"))) << shownText();
    EXPECT_FALSE(shows(QStringLiteral("DO YOU KNOW THIS WORD?"))) << shownText();
}

// Switched while a card is open, the theme reaches both its faces, and every text of either
// face reads on its ground in both themes.
TEST_F(ReviewScreenTest, AnOpenCardTakesTheThemeAndReadsInBoth) {
    signIn();
    open();
    ASSERT_TRUE(waitForCard());
    // Contrast is measured only on a card at rest, when one side is fully in view.
    const auto turned = [this] {
        return waitUntil([&] { return !screen->cardView().flipCard().isTurning(); });
    };
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The front is open when the theme switches, and the back is turned up only afterwards, so
        // both sides have to have taken the change.
        ASSERT_TRUE(useTheme(dark)) << "no face of the card took the new ground";
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(*screen).join(u'\n').toStdString(), "");
        key(Qt::Key_Space);
        ASSERT_TRUE(screen->controller().flipped());
        ASSERT_TRUE(turned());
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(*screen).join(u'\n').toStdString(), "");
        // Turns back to the front so that the next theme starts from the same side.
        key(Qt::Key_Space);
        ASSERT_TRUE(turned());
    }
}
