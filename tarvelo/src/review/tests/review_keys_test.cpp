/*
 * Checks two small decisions by table: what effect a key event has in a given review phase, and
 * which span of a sentence gets marked. Each row holds a name, the inputs and the expected result,
 * and the loop puts the name in the trace so that a failure points to its row. No window is
 * opened; the key events are built by hand and passed straight to reviewKeyEffect.
 */
#include "tarvelo/src/review/marked_sentence.h"
#include "tarvelo/src/review/review_keys.h"

#include <gtest/gtest.h>

using namespace tarvelo::review;
using tarvelo::api::Rating;
using tarvelo::app_core::ReviewPhase;
using Kind = ReviewKeyEffect::Kind;

// The same key can mean different things by phase. Enter flips a card, closes a finished or empty
// set, starts again after an error and passes while loading or on the gate. A digit rates only
// when the card is flipped: key 1 on the front expects no effect, on the back it expects again.
TEST(ReviewKeys, EachKeyActsOnlyInItsPhase) {
    struct Case {
        const char* name;
        ReviewPhase phase;
        bool flipped;
        int key;
        Qt::KeyboardModifiers modifiers;
        // An empty effect, written {}, is what a key that passes is expected to give.
        ReviewKeyEffect effect;
        // The two defaults describe a first key press, so only the key-up and repeat rows spell
        // them out.
        QEvent::Type type = QEvent::KeyPress;
        bool repeat = false;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Qt sets this modifier on keys of the number pad. It must not block Enter or a digit, while
    // Alt does: alt+1 passes even on a flipped card.
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Case cases[] = {
        {"escape closes while loading",
         ReviewPhase::loading,
         false,
         Qt::Key_Escape,
         none,
         {Kind::close}},
        {"escape closes a card", ReviewPhase::card, true, Qt::Key_Escape, none, {Kind::close}},
        {"escape closes the gate",
         ReviewPhase::signedOut,
         false,
         Qt::Key_Escape,
         none,
         {Kind::close}},
        {"ctrl+w closes", ReviewPhase::done, false, Qt::Key_W, Qt::ControlModifier, {Kind::close}},
        {"w alone passes", ReviewPhase::card, false, Qt::Key_W, none, {}},
        {"space flips", ReviewPhase::card, false, Qt::Key_Space, none, {Kind::flip}},
        {"space flips back", ReviewPhase::card, true, Qt::Key_Space, none, {Kind::flip}},
        {"return flips", ReviewPhase::card, false, Qt::Key_Return, none, {Kind::flip}},
        {"keypad enter flips", ReviewPhase::card, false, Qt::Key_Enter, keypad, {Kind::flip}},
        {"1 on the front passes", ReviewPhase::card, false, Qt::Key_1, none, {}},
        {"1 rates again", ReviewPhase::card, true, Qt::Key_1, none, {Kind::rate, Rating::again}},
        {"2 rates hard", ReviewPhase::card, true, Qt::Key_2, none, {Kind::rate, Rating::hard}},
        {"keypad 3 rates good",
         ReviewPhase::card,
         true,
         Qt::Key_3,
         keypad,
         {Kind::rate, Rating::good}},
        {"keypad 4 rates easy",
         ReviewPhase::card,
         true,
         Qt::Key_4,
         keypad,
         {Kind::rate, Rating::easy}},
        {"5 passes", ReviewPhase::card, true, Qt::Key_5, none, {}},
        {"alt+1 passes", ReviewPhase::card, true, Qt::Key_1, Qt::AltModifier, {}},
        {"enter closes the finished set",
         ReviewPhase::done,
         false,
         Qt::Key_Return,
         none,
         {Kind::close}},
        {"keypad enter closes all caught up",
         ReviewPhase::allCaughtUp,
         false,
         Qt::Key_Enter,
         keypad,
         {Kind::close}},
        {"enter closes nothing captured",
         ReviewPhase::nothingCaptured,
         false,
         Qt::Key_Return,
         none,
         {Kind::close}},
        {"enter starts again after an error",
         ReviewPhase::error,
         false,
         Qt::Key_Return,
         none,
         {Kind::start}},
        {"enter while loading passes", ReviewPhase::loading, false, Qt::Key_Return, none, {}},
        {"enter on the gate passes", ReviewPhase::signedOut, false, Qt::Key_Return, none, {}},
        {"space when done passes", ReviewPhase::done, false, Qt::Key_Space, none, {}},
        {"a key-up passes", ReviewPhase::card, false, Qt::Key_Space, none, {}, QEvent::KeyRelease},
        {"a repeat passes",
         ReviewPhase::card,
         false,
         Qt::Key_Space,
         none,
         {},
         QEvent::KeyPress,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is left empty, so the effect has to come from the type, key, modifiers and
        // repeat flag.
        const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.repeat);
        const ReviewKeyEffect effect = reviewKeyEffect(event, c.phase, c.flipped);
        // Compared as numbers so that a failure prints readable values.
        EXPECT_EQ(int(effect.kind), int(c.effect.kind));
        // A rating means something only for the rate kind; the other rows leave it unset.
        if (c.effect.kind == Kind::rate) {
            EXPECT_EQ(int(effect.rating), int(c.effect.rating));
        }
    }
}

TEST(SentenceMark, OnlyAWholeSpanInsideTheSentenceIsMarked) {
    struct Case {
        const char* name;
        // Either bound can be absent, and one bound alone marks nothing.
        std::optional<qint64> start;
        std::optional<qint64> end;
        std::optional<std::pair<int, int>> marked;
    };
    const QString text = QStringLiteral("I ran home.");
    const Case cases[] = {
        {"inside", 2, 5, std::pair(2, 5)},
        {"the whole text", 0, 11, std::pair(0, 11)},
        {"empty", 3, 3, std::nullopt},
        {"reversed", 5, 2, std::nullopt},
        {"negative start", -1, 5, std::nullopt},
        {"end past the text", 2, 12, std::nullopt},
        {"no start", std::nullopt, 5, std::nullopt},
        {"no end", 2, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markedSpan(text, c.start, c.end), c.marked);
    }
}
