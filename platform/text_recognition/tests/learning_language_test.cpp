/*
 * Draws sentences of known wording and checks that the recogniser, set to one learning language,
 * gives back exactly that wording, or nothing when the language is not written in the ink's
 * script. The drawn image goes through recognizeInk, and texts() flattens the result so that one
 * comparison covers line count, order and spelling. A language is set before the reads it should
 * govern. Drawing and reading are both real, so the results depend on the installed fonts and
 * Tesseract language data.
 */
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/tests/lines_image.h"
#include "tests/support/qstring_printer.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tarvelo::platform;

namespace {

using tarvelo::platform::testing::linesImage;

// A failed recognition and an image with no lines both give an empty list, so a test that expects
// no text must check has_value() first.
QStringList texts(const std::optional<InkLines>& lines) {
    QStringList result;
    if (lines) {
        for (const InkLine& line : *lines)
            result << line.text;
    }
    return result;
}

// Neither line holds a space, so a space put between characters fails the exact comparison, as
// does full-width punctuation read as its ASCII form.
const QStringList chinese{
    QStringLiteral("该命令用于显示文件的内容。如果没有指定文件，则读取标准输入！"),
    QStringLiteral("这是一个测试句子，用来检查识别是否正确？"),
};

} // namespace

// Ink of a script the learning language is not written in reads as no text, never as the
// letters the model makes of it.
TEST(LearningLanguage, HanInkUnderALatinLanguageReadsAsNoText) {
    TesseractTextRecognizer recognizer;
    for (const QString& learning : {QStringLiteral("en"), QStringLiteral("fr")}) {
        recognizer.setLearningLanguage(learning);
        for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC"}) {
            for (const int pixelSize : {13, 18, 28}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(learning)
                                 .arg(family)
                                 .arg(pixelSize)
                                 .toStdString());
                const QImage image = linesImage(family, pixelSize, chinese);
                // Both layouts are tried because a strip in which no text is found is read again
                // line by line, which gives the model another chance to make letters of the ink.
                for (const TextLayout layout : {TextLayout::page, TextLayout::strip}) {
                    const auto lines = recognizer.recognizeInk(image, layout);
                    ASSERT_TRUE(lines.has_value());
                    EXPECT_EQ(texts(lines), QStringList());
                }
            }
        }
    }
}

TEST(LearningLanguage, ChineseReadsAsCharactersWithoutSpaces) {
    TesseractTextRecognizer recognizer;
    recognizer.setLearningLanguage(QStringLiteral("zh-Hans"));
    ASSERT_TRUE(recognizer.warmUp()) << "Chinese language data missing";
    EXPECT_EQ(recognizer.recognitionLanguages(), QStringList{QStringLiteral("zh-Hans")});
    for (const int pixelSize : {13, 18, 28}) {
        SCOPED_TRACE(pixelSize);
        const QStringList read = texts(recognizer.recognizeInk(
            linesImage("Noto Sans CJK SC", pixelSize, chinese), TextLayout::page));
        EXPECT_EQ(read, chinese);
    }
}

// Each language's own model reads its letters, the English on its pages still, and a change
// of language holds from the next image on.
TEST(LearningLanguage, EachLatinLanguageReadsItsAccentsAndEnglish) {
    struct Case {
        const char* learning;
        QString line;
    };
    const std::vector<Case> cases{
        {"fr", QStringLiteral("Il était déjà là, « à côté » de l’hôtel où naît Noël.")},
        {"de", QStringLiteral("„Änderungen“ für Größe und Übersicht müssen geprüft werden.")},
        {"es", QStringLiteral("¿Dónde está el botón? ¡Añádelo a la configuración!")},
        {"it", QStringLiteral("Perché può già essere così, città e università.")},
        {"pt", QStringLiteral("Não há versão disponível para ação e informação.")},
    };
    const QString english = QStringLiteral("Press the shortcut while the pointer rests on it.");
    TesseractTextRecognizer recognizer;
    // One recogniser serves every case, so from the second on each also checks that the language
    // before it no longer holds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learning);
        recognizer.setLearningLanguage(QString::fromLatin1(c.learning));
        const QStringList read = texts(recognizer.recognizeInk(
            linesImage("DejaVu Sans", 16, {c.line, english}), TextLayout::page));
        EXPECT_EQ(recognizer.recognitionLanguages(), QStringList{QString::fromLatin1(c.learning)});
        EXPECT_EQ(read, QStringList({c.line, english}));
    }
    // Portuguese is still set from the last case, so the en reported here comes from this call:
    // the sv tag falls back to English.
    recognizer.setLearningLanguage(QStringLiteral("sv"));
    EXPECT_EQ(recognizer.recognitionLanguages(), QStringList{QStringLiteral("en")});
}

// Tesseract boxes the A of "Art" as a sliver before its glyph in these faces and sizes: the
// capital still rises above the small letters and stays, as a German noun's must.
TEST(LearningLanguage, ACapitalBoxedAsASliverStaysACapital) {
    const QString line = QStringLiteral(
        "Vorschläge anderer Art als »upstream« sind in Metainfo-Dateien nicht erlaubt.");
    TesseractTextRecognizer recognizer;
    recognizer.setLearningLanguage(QStringLiteral("de"));
    // std::pair's deduction decays both literals to const char*, so the two entries share one type
    // though their lengths differ; a braced list of unlike types would not compile here.
    for (const auto& [family, size] : {std::pair{"DejaVu Serif", 16}, std::pair{"Noto Sans", 18}}) {
        SCOPED_TRACE(family);
        EXPECT_EQ(
            texts(recognizer.recognizeInk(linesImage(family, size, {line}), TextLayout::strip)),
            QStringList{line});
    }
}
