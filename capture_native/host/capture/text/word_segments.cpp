/*
 * Splits text into words with an ICU break iterator and keeps the pieces that hold a letter or
 * number, so spaces and punctuation fall away.
 */
#include "capture_native/host/capture/text/word_segments.h"

#include "capture_native/host/capture/text/line_text.h"

#include <QList>
#include <QStringView>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tarvelo::host {

bool containsLetterOrNumber(const QString& text) {
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
            u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            return true;
    }
    return false;
}

std::vector<WordSegment> wordSegments(const QString& text) {
    std::vector<WordSegment> segments;
    if (trimmedText(text).isEmpty())
        return segments;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    // Without a working iterator the result is empty, the same as for blank text.
    if (U_FAILURE(status) || !words)
        return segments;
    const icu::UnicodeString unicodeText(reinterpret_cast<const UChar*>(text.utf16()),
                                         int32_t(text.size()));
    // The iterator refers to this string rather than owning it, so unicodeText has to outlive the
    // loop.
    words->setText(unicodeText);
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        if (end <= start)
            continue;
        // ICU counts in UTF-16 units as QString does, so the offsets need no conversion: "😀 ok"
        // gives 3 and 5 for "ok".
        const QString token = text.mid(start, end - start);
        if (!containsLetterOrNumber(token))
            continue;
        segments.push_back({start, end, token});
    }
    return segments;
}

} // namespace tarvelo::host
