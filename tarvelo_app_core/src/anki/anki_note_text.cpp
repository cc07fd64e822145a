/*
 * Turns an export row into the texts and numbers stored for its note, with plain functions that
 * keep no state between calls. The guid path joins target language and word, hashes the UTF-8
 * bytes and spells the 64-bit result in base 91; the tag path cleans each language before joining.
 * The checksum hashes exactly the text it is given, so the caller decides whether that is the raw
 * or the escaped form.
 */
#include "tarvelo_app_core/src/anki/anki_note_text.h"

#include "tarvelo_api/src/export_row.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QCryptographicHash>
#include <QStringList>

namespace tarvelo::app_core::anki {

namespace {

bool isStrippedControl(char16_t c) {
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// Trimmed, with every run of white space turned into one "-".
QString sanitizeTag(const QString& text) {
    // Trimming first keeps hyphens off both ends: "  pt  BR " gives "pt-BR".
    const QString trimmed = text_rules::trimWhiteSpace(text);
    QString tag;
    tag.reserve(trimmed.size());
    bool inSpace = false;
    for (const QChar c : trimmed) {
        if (text_rules::isWhiteSpace(c.unicode())) {
            if (!inSpace)
                tag.append(QLatin1Char('-'));
            inSpace = true;
        } else {
            tag.append(c);
            inSpace = false;
        }
    }
    return tag;
}

} // namespace

QString escapeField(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped.append(QLatin1String("&amp;"));
            break;
        case u'<':
            escaped.append(QLatin1String("&lt;"));
            break;
        case u'>':
            escaped.append(QLatin1String("&gt;"));
            break;
        default:
            if (!isStrippedControl(c.unicode()))
                escaped.append(c);
        }
    }
    return escaped;
}

std::uint32_t fieldChecksum(const QString& text) {
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    std::uint32_t value = 0;
    // The cast stops a negative char from sign-extending over the bytes already shifted in; digest
    // bytes 12 34 56 78 (hex) give 0x12345678.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(digest.at(i));
    return value;
}

QString toBase91(std::uint64_t value) {
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789"
                                     "!#$%&()*+,-./:;<=>?@[]^_`{|}~";
    static_assert(sizeof(digits) - 1 == 91);
    QString text;
    // The body runs before the test, so 0 still yields one digit, "a".
    do {
        text.prepend(QLatin1Char(digits[value % 91]));
        value /= 91;
    } while (value != 0);
    return text;
}

QString noteGuid(const api::ExportRow& row) {
    // The separator keeps apart pairs that would otherwise join alike, such as "en" + "apple" and
    // "ena" + "pple".
    const QByteArray key = (row.targetLanguage + QChar(0x1F) + row.word).toUtf8();
    // 64-bit FNV-1a: xor, then multiply, with unsigned wraparound as part of the hash. Another
    // seed, prime or order would change the guids of words exported earlier.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : key) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 1099511628211ull;
    }
    return toBase91(hash);
}

QString tagString(const api::ExportRow& row, bool attribution) {
    QStringList tags;
    if (!row.targetLanguage.isEmpty())
        tags.append(sanitizeTag(row.targetLanguage));
    if (!row.contextLanguage.isEmpty())
        tags.append(QLatin1String("ctx-") + sanitizeTag(row.contextLanguage));
    if (attribution)
        tags.append(QStringLiteral("captured-with-tarvelo"));
    if (tags.isEmpty())
        return {};
    return QLatin1Char(' ') + tags.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

} // namespace tarvelo::app_core::anki
