#include "tarvelo_capture_core/src/sentence_context.h"
#include "tarvelo_capture_core/src/unicode_text.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tarvelo::capture_core;

namespace {

QStringList sentencesOf(const QString& text) {
    QStringList out;
    for (const auto& range : LearningContextBuilder::_sentenceRanges(text))
        out.append(LearningContextBuilder::_cleanedRange(range, text));
    return out;
}

// A sentence of exactly `codePoints` code points, most of them outside the BMP, so code
// units and code points differ.
QString sentence(int index, int codePoints) {
    QString s = QStringLiteral("S%1").arg(index % 10);
    while (codePointCount(s) < codePoints - 1)
        s += QStringLiteral("𝐚");
    return s + QLatin1Char('.');
}

QString textOf(int count, int codePoints) {
    QStringList sentences;
    for (int i = 0; i < count; ++i)
        sentences.append(sentence(i, codePoints));
    return sentences.join(QLatin1Char(' '));
}

} // namespace

TEST(SentenceSegmentation, BreaksOnlyWhereASentenceEnds) {
    struct Case {
        QString text;
        QStringList sentences;
    };
    const Case cases[] = {
        {QStringLiteral("Dr. Smith arrived. He sat."),
         {QStringLiteral("Dr. Smith arrived."), QStringLiteral("He sat.")}},
        {QStringLiteral("Use e.g. salt."), {QStringLiteral("Use e.g. salt.")}},
        {QStringLiteral("in the U.S. Army"), {QStringLiteral("in the U.S. Army")}},
        {QStringLiteral("pi is 3.14 today"), {QStringLiteral("pi is 3.14 today")}},
        {QStringLiteral("Mr.Smith"), {QStringLiteral("Mr.Smith")}},
        {QStringLiteral("PROF. X and Approx. five"), {QStringLiteral("PROF. X and Approx. five")}},
        {QStringLiteral("Wait... what"), {QStringLiteral("Wait..."), QStringLiteral("what")}},
        {QStringLiteral("“Really?!” she said."),
         {QStringLiteral("“Really?!”"), QStringLiteral("she said.")}},
        {QStringLiteral("終わり。次の文"), {QStringLiteral("終わり。"), QStringLiteral("次の文")}},
        {QStringLiteral("「はい」と言った！本当？"),
         {QStringLiteral("「はい」と言った！"), QStringLiteral("本当？")}},
        {QStringLiteral("It ends."), {QStringLiteral("It ends.")}},
        {QStringLiteral("end.x more"), {QStringLiteral("end.x more")}},
        {QStringLiteral("He left (quietly.) Then"),
         {QStringLiteral("He left (quietly.)"), QStringLiteral("Then")}},
        {QStringLiteral("So… yes"), {QStringLiteral("So…"), QStringLiteral("yes")}},
        {QStringLiteral("One.\u00A0Two.\u3000Three"),
         {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three")}},
        {QStringLiteral("Done.   "), {QStringLiteral("Done.")}},
        // The letters before the stop end in an abbreviation's only when a word starts there.
        {QStringLiteral("Kein Platz übrig. Interner Fehler."),
         {QStringLiteral("Kein Platz übrig."), QStringLiteral("Interner Fehler.")}},
        {QStringLiteral("C’est idéal. Merci."),
         {QStringLiteral("C’est idéal."), QStringLiteral("Merci.")}},
        {QStringLiteral("  \n "), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(sentencesOf(c.text), c.sentences);
    }
}

TEST(LearningContext, SentenceAtTheOffsetWithItsContext) {
    const QString text = QStringLiteral("Dr. Smith arrived. He sat.");
    struct Case {
        const char* name;
        QString text;
        qsizetype offset;
        std::optional<QString> sentence;
        QString context;
    };
    const Case cases[] = {
        {"first sentence", text, 4, QStringLiteral("Dr. Smith arrived."), text},
        {"offset on the space goes to the later sentence", text, 18, QStringLiteral("He sat."),
         text},
        {"offset beyond the text is clamped", text, 500, QStringLiteral("He sat."), text},
        {"negative offset is clamped", text, -3, QStringLiteral("Dr. Smith arrived."), text},
        {"white space only", QStringLiteral(" \t\u3000"), 1, std::nullopt, QString()},
        {"empty text", QString(), 0, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LearningContext built = LearningContextBuilder::build(c.text, c.offset);
        EXPECT_EQ(built.sentence, c.sentence);
        EXPECT_EQ(built.context, c.context);
    }
}

TEST(LearningContext, ContextGrowsBackThenForwardUntilLongerThan359CodePoints) {
    struct Case {
        const char* name;
        int count;
        int length;
        int pointerSentence;
        int firstSentence;
        int lastSentence;
    };
    const Case cases[] = {
        {"sentences of 100, pointer in the middle", 7, 100, 3, 1, 4},
        {"sentences of 250, pointer in the middle", 5, 250, 2, 1, 2},
        {"sentences of 250, pointer in the first", 5, 250, 0, 0, 1},
        {"sentences of 400: the pointer's alone", 3, 400, 1, 1, 1},
        {"sentences of 350 cannot grow past 600", 3, 350, 1, 1, 1},
        {"a short text is taken whole", 3, 50, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = textOf(c.count, c.length);
        const qsizetype offset = text.indexOf(sentence(c.pointerSentence, c.length)) + 3;
        QStringList expected;
        for (int i = c.firstSentence; i <= c.lastSentence; ++i)
            expected.append(sentence(i, c.length));
        const LearningContext built = LearningContextBuilder::build(text, offset);
        EXPECT_EQ(built.sentence, sentence(c.pointerSentence, c.length));
        EXPECT_EQ(built.context, expected.join(QLatin1Char(' ')));
    }
    EXPECT_EQ(codePointCount(LearningContextBuilder::build(textOf(7, 100), 330).context), 403);
}

TEST(LearningContext, LongSentencesAreClippedInCodePointsButTheContextIsWhole) {
    const QString long700 = sentence(0, 700);
    const LearningContext built = LearningContextBuilder::build(long700, 10);
    ASSERT_TRUE(built.sentence);
    EXPECT_EQ(codePointCount(*built.sentence), 601);
    EXPECT_TRUE(built.sentence->endsWith(QChar(0x2026)));
    EXPECT_EQ(built.sentence->chopped(1), leftCodePoints(long700, 600));
    EXPECT_EQ(built.context, long700);

    EXPECT_EQ(LearningContextBuilder::_clipped(sentence(0, 600)), sentence(0, 600));
    const QString spaced = QString(599, QLatin1Char('a')) + QStringLiteral("  tail");
    EXPECT_EQ(LearningContextBuilder::_clipped(spaced),
              QString(599, QLatin1Char('a')) + QChar(0x2026))
        << "the cut is trimmed before the ellipsis";
}

TEST(LearningContext, VeryLongTextsEndPromptly) {
    QString unbroken;
    for (int i = 0; i < 50000; ++i)
        unbroken += QStringLiteral("word ");
    QString manySentences;
    for (int i = 0; i < 50000; ++i)
        manySentences += QStringLiteral("Go. ");

    QElapsedTimer timer;
    timer.start();
    const LearningContext one = LearningContextBuilder::build(unbroken, 120000);
    EXPECT_EQ(*one.sentence, unbroken.left(599) + QChar(0x2026)) << "cut at a space, trimmed";
    EXPECT_EQ(one.context.size(), unbroken.size() - 1) << "one sentence: the whole cleaned text";
    const LearningContext many = LearningContextBuilder::build(manySentences, 100000);
    EXPECT_EQ(many.sentence, QStringLiteral("Go."));
    EXPECT_GT(codePointCount(many.context), 359);
    EXPECT_LE(codePointCount(many.context), 600);
    EXPECT_LT(timer.elapsed(), 5000) << "a hang, not a speed target";
}

TEST(SanitizeOutput, DropsInvisiblesCollapsesSpaceAndJoinsCjk) {
    struct Case {
        QString text;
        QString clean;
    };
    const Case cases[] = {
        {QStringLiteral("a\u200Bb"), QStringLiteral("ab")},
        {QStringLiteral("中 文"), QStringLiteral("中文")},
        {QStringLiteral("中\u3000文"), QStringLiteral("中文")},
        {QStringLiteral("中 a"), QStringLiteral("中 a")},
        {QStringLiteral("한국 어"), QStringLiteral("한국어")},
        {QStringLiteral("𠀀 中"), QStringLiteral("𠀀中")},
        {QStringLiteral("word\tword"), QStringLiteral("word word")},
        {QStringLiteral("\u202Eabc\u202C \u2066x\u2069"), QStringLiteral("abc x")},
        {QStringLiteral("soft\u00ADhyphen\u0001\u007F\u0085"), QStringLiteral("softhyphen")},
        {QStringLiteral("\uFEFF  lead and trail \u200F"), QStringLiteral("lead and trail")},
        {QStringLiteral("中 \u200B 文"), QStringLiteral("中文")},
        {QStringLiteral("\u200B\u200C"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LearningContextBuilder::sanitizeOutput(c.text), c.clean);
    }
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(LearningContextBuilder::sanitizeOutput(lone), lone);
}
