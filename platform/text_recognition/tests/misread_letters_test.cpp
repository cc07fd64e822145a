/*
 * Checks repairMisreadLetters against Tesseract's own English dictionary, without drawing or
 * recognising an image. lineOf builds a line such as a recogniser would give, the repair changes
 * it in place with isWord as its judge, and both the text and its symbols' ranges are then
 * checked.
 */
#include "platform/text_recognition/misread_letters.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"

#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

using namespace tarvelo::platform;

namespace {

// A line of `text`, one symbol a character, 10 px each.
InkLine lineOf(const QString& text) {
    InkLine line;
    line.text = text;
    line.ink = QRectF(0, 0, 10 * text.size(), 20);
    // A space gets no symbol but keeps its place: "a b" gives the ranges [0, 1) and [2, 3), at x 0
    // and 20.
    for (qsizetype c = 0; c < text.size(); ++c) {
        if (!text[c].isSpace())
            line.symbols.push_back({c, c + 1, QRectF(10 * c, 0, 10, 20), {}});
    }
    return line;
}

} // namespace

TEST(MisreadLetters, ALetterReadTheOtherWayWhereOnlyThatMakesAWord) {
    tesseract::TessBaseAPI api;
    ASSERT_TRUE(initTesseract(api, systemTessdataFolder(), QStringLiteral("eng")));
    // Holds api by reference, so api must be initialised first and outlive every call.
    const WordCheck isWord = [&](const QString& word) {
        return api.IsValidWord(word.toUtf8().constData()) != 0;
    };
    struct Case {
        const char* read;
        const char* meant;
    };
    const Case cases[] = {
        {"Leaming a language is slow.", "Learning a language is slow."},
        {"By moming the farmers", "By morning the farmers"},
        {"the Janguage and the guiet square", "the language and the quiet square"},
        // Words stay words, and names no reading makes a word stay as they are.
        {"the comer of the room", "the comer of the room"},
        {"Mr Vomsk’s jam", "Mr Vomsk’s jam"},
        {"the neighbour’s garden", "the neighbour’s garden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        InkLine line = lineOf(QString::fromUtf8(c.read));
        // "Leaming" grows from 7 to 8 letters as "Learning", so the ranges after the change must
        // move by one.
        repairMisreadLetters(line, isWord);
        EXPECT_EQ(line.text, QString::fromUtf8(c.meant));
        // Every symbol still spans its own text.
        for (const InkLine::Symbol& symbol : line.symbols)
            EXPECT_FALSE(
                line.text.mid(symbol.start, symbol.end - symbol.start).trimmed().isEmpty());
    }
}
