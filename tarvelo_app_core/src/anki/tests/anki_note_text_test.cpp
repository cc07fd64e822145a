/*
 * Checks the note text functions against fixed expected values, with tables for escaping and tags
 * and single literals for the hashes. The functions are pure, so no setup is needed. The checksums
 * and guids are written out, not recomputed, so a change to the hash, the encoding or the
 * separator shows as a failure; several of them recur in the deck builder's tests and have to
 * change together with those.
 */
#include "tarvelo_api/src/export_row.h"
#include "tarvelo_app_core/src/anki/anki_note_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string_view>

namespace tarvelo::app_core::anki {
namespace {

using namespace std::string_view_literals;

// Keeps embedded NULs (with the sv suffix), where a plain char16_t pointer would end.
QString text16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

api::ExportRow row(const QString& word, const QString& targetLanguage,
                   const QString& contextLanguage = {}) {
    api::ExportRow r;
    r.word = word;
    r.targetLanguage = targetLanguage;
    r.contextLanguage = contextLanguage;
    return r;
}

// Escaping takes the text literally, so an entity in the input is shown on the card as it was
// typed. The control character case has a NUL in the middle, which is why it goes through text16.
TEST(AnkiNoteText, FieldsAreEscapedAndStrippedOfControlCharacters) {
    const struct Case {
        const char* name;
        QString text;
        QString escaped;
    } cases[] = {
        {"markup signs", QStringLiteral("<b>&"), QStringLiteral("&lt;b&gt;&amp;")},
        {"an entity is escaped again", QStringLiteral("&lt;"), QStringLiteral("&amp;lt;")},
        {"quotes stay", QStringLiteral("\"it's\""), QStringLiteral("\"it's\"")},
        {"tab and line breaks stay", QStringLiteral("a\tb\nc\r\nd"),
         QStringLiteral("a\tb\nc\r\nd")},
        {"field separator and other controls go",
         text16(u"a\u001Fb\u0000c\u0008d\u000Be\u000Cf\u000Eg\u001B"sv), QStringLiteral("abcdefg")},
        {"delete and beyond stay", QString::fromUtf16(u"\u007F\u0085\u00E9"),
         QString::fromUtf16(u"\u007F\u0085\u00E9")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeField(c.text), c.escaped);
    }
}

TEST(AnkiNoteText, ChecksumIsTheFirst32BitsOfTheSha1OfTheUtf8Text) {
    EXPECT_EQ(fieldChecksum(QStringLiteral("apple")), 3502124484u);
    EXPECT_EQ(fieldChecksum(QStringLiteral("<b>&")), 2327484447u);
    // The accented letter takes two bytes in UTF-8 and one in Latin-1, so this value pins the
    // encoding, which the ASCII cases cannot do.
    EXPECT_EQ(fieldChecksum(QString::fromUtf16(u"h\u00E9llo")), 901114437u);
    EXPECT_EQ(fieldChecksum(QString()), 3661210606u);
}

TEST(AnkiNoteText, Base91UsesTheFormatsDigitsMostSignificantFirst) {
    EXPECT_EQ(toBase91(0), QStringLiteral("a"));
    // 90 is the last value with a single digit; 91 carries over to "ba", that is 1 * 91 + 0.
    EXPECT_EQ(toBase91(90), QStringLiteral("~"));
    EXPECT_EQ(toBase91(91), QStringLiteral("ba"));
    EXPECT_EQ(toBase91(91 * 91), QStringLiteral("baa"));
    // 91^9 is below 2^64 and 91^10 above it, so the largest value takes ten digits and no guid is
    // longer.
    EXPECT_EQ(toBase91(std::numeric_limits<std::uint64_t>::max()), QStringLiteral("Rj&Z5m[>Zp"));
}

TEST(AnkiNoteText, GuidDependsOnlyOnTargetLanguageAndWord) {
    EXPECT_EQ(noteGuid(row(QStringLiteral("apple"), QStringLiteral("en"))),
              QStringLiteral("LSe1md#24N"));
    EXPECT_EQ(noteGuid(row(QStringLiteral("apple"), QStringLiteral("fr"))),
              QStringLiteral("dB]58}i,I="));
    EXPECT_EQ(noteGuid(row(QString::fromUtf16(u"\u732B"), QStringLiteral("ja"))),
              QStringLiteral("ivh?:(#*`}"));
    // With both texts empty only the separator byte is hashed, so all such rows share this guid.
    EXPECT_EQ(noteGuid(row(QString(), QString())), QStringLiteral("DWWssw9SOM"));

    // Context language, definition and context are filled in, yet the guid equals the first one
    // above: editing them leads a later export to the same note.
    api::ExportRow other = row(QStringLiteral("apple"), QStringLiteral("en"), QStringLiteral("de"));
    other.definition = QStringLiteral("a fruit");
    other.context = QStringLiteral("An apple a day.");
    EXPECT_EQ(noteGuid(other), QStringLiteral("LSe1md#24N"));
}

TEST(AnkiNoteText, TagStringFromLanguagesAndAttribution) {
    // In the last case a target of two spaces counts as present but trims to an empty tag, so only
    // the two surrounding spaces remain.
    const struct Case {
        const char* name;
        QString target;
        QString context;
        bool attribution;
        QString tags;
    } cases[] = {
        {"nothing", {}, {}, false, {}},
        {"everything", QStringLiteral("en"), QStringLiteral("fr"), true,
         QStringLiteral(" en ctx-fr captured-with-tarvelo ")},
        {"attribution only", {}, {}, true, QStringLiteral(" captured-with-tarvelo ")},
        {"context language only", {}, QStringLiteral("de"), false, QStringLiteral(" ctx-de ")},
        {"inner space becomes a hyphen",
         QStringLiteral("pt BR"),
         {},
         false,
         QStringLiteral(" pt-BR ")},
        {"trimmed, runs of white space become one hyphen",
         QString::fromUtf16(u"  pt \t\u00A0BR\u3000"), QStringLiteral(" zh  Hant "), false,
         QStringLiteral(" pt-BR ctx-zh-Hant ")},
        {"emptiness is judged before trimming",
         QStringLiteral("  "),
         {},
         false,
         QStringLiteral("  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tagString(row(QStringLiteral("w"), c.target, c.context), c.attribution), c.tags);
    }
}

} // namespace
} // namespace tarvelo::app_core::anki
