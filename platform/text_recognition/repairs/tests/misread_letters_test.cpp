/*
 * Runs the two dictionary-led repairs, repairMisreadLetters and splitOneLetterWords, over
 * hand-made lines and compares the mended text with the text meant. No image is involved: lineOf
 * boxes characters on a fixed grid and both repairs get just the line and a word check. The
 * fixture starts a Tesseract engine with the English model, and isWord asks that engine, so the
 * expected results depend on the dictionary installed on the system.
 */
#include "platform/text_recognition/repairs/misread_letters.h"
#include "platform/text_recognition/repairs/one_letter_words.h"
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
    // A space gets no symbol but still takes up its 10 px column, so in "Mr Vomsk" the V,
    // character 3, is boxed from x = 30.
    for (qsizetype c = 0; c < text.size(); ++c) {
        if (!text[c].isSpace())
            line.symbols.push_back({c, c + 1, QRectF(10 * c, 0, 10, 20), {}});
    }
    return line;
}

} // namespace

// Words as Tesseract's own dictionary knows them.
class DictionaryWords : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed start ends the test here, before its body can query an engine without a model.
        ASSERT_TRUE(initTesseract(_api, systemTessdataFolder(), QStringLiteral("eng")));
    }

    const WordCheck isWord = [this](const QString& word) {
        return _api.IsValidWord(word.toUtf8().constData()) != 0;
    };

private:
    tesseract::TessBaseAPI _api;
};

// Every symbol still spans its own text.
void expectSymbolsOnText(const InkLine& line) {
    // A repair that changes the text's length must move the later symbols too: after "Awoman"
    // becomes "A woman", a w left at its old offset would span the new space and fail.
    for (const InkLine::Symbol& symbol : line.symbols)
        EXPECT_FALSE(line.text.mid(symbol.start, symbol.end - symbol.start).trimmed().isEmpty());
}

TEST_F(DictionaryWords, ALetterIsReadTheOtherWayWhereOnlyThatMakesAWord) {
    struct Case {
        const char* read;
        const char* meant;
    };
    // Lines may grow ("Leaming" to "Learning") or keep their length ("cormer" to "corner").
    // "comer" is a word itself, so it must not become "corner".
    const Case cases[] = {
        {"Leaming a language is slow.", "Learning a language is slow."},
        {"By moming the farmers", "By morning the farmers"},
        {"the Janguage and the guiet square", "the language and the quiet square"},
        {"Those who furn back", "Those who turn back"},
        {"such words and arque about them", "such words and argue about them"},
        {"reaches the cormer", "reaches the corner"},
        {"see |nteractive Mode.", "see Interactive Mode."},
        {"we |ook at it", "we look at it"},
        // Words stay words, and names no reading makes a word stay as they are.
        {"the comer of the room", "the comer of the room"},
        {"Mr Vomsk’s jam", "Mr Vomsk’s jam"},
        {"the neighbour’s garden", "the neighbour’s garden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        InkLine line = lineOf(QString::fromUtf8(c.read));
        repairMisreadLetters(line, isWord);
        EXPECT_EQ(line.text, QString::fromUtf8(c.meant));
        expectSymbolsOnText(line);
    }
}

TEST_F(DictionaryWords, AOrIRunIntoTheNextWordStandsApart) {
    struct Case {
        const char* read;
        const char* meant;
    };
    const Case cases[] = {
        {"Awoman with a violin", "A woman with a violin"},
        {"Agood map tells you", "A good map tells you"},
        {"Aclimber’s most important tool", "A climber’s most important tool"},
        {"Ithink so.", "I think so."},
        // Words that start so stay whole.
        {"Another day and Its end", "Another day and Its end"},
        {"Ideas travel", "Ideas travel"},
        {"larger than Awk or Perl", "larger than Awk or Perl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        InkLine line = lineOf(QString::fromUtf8(c.read));
        splitOneLetterWords(line, isWord);
        EXPECT_EQ(line.text, QString::fromUtf8(c.meant));
        expectSymbolsOnText(line);
    }
}
