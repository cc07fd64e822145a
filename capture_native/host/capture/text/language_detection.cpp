#include "capture_native/host/capture/text/language_detection.h"

#include "capture_native/host/capture/text/line_text.h"

#include <cld2/internal/lang_script.h>
#include <cld2/public/compact_lang_det.h>
#include <cstdio> // the detector's header needs FILE

namespace tarvelo::host {

std::optional<DetectedLanguage> dominantLanguage(const QString& text) {
    const QString trimmed = trimmedText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = trimmed.toUtf8();
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language dominant = CLD2::DetectLanguageSummary(
        utf8.constData(), int(utf8.size()), true, languages, percents, &textBytes, &reliable);
    // With nothing it could score (too short, digits only) the detector answers English
    // without any share of the text: that is no answer.
    if (dominant == CLD2::UNKNOWN_LANGUAGE || languages[0] == CLD2::UNKNOWN_LANGUAGE)
        return std::nullopt;
    QString tag = QString::fromLatin1(CLD2::LanguageCode(dominant));
    // The rest of the system names simplified Chinese by its script.
    if (tag == u"zh")
        tag = QStringLiteral("zh-Hans");
    double confidence = 0;
    for (int i = 0; i < 3; ++i) {
        if (languages[i] == dominant) {
            confidence = percents[i] / 100.0;
            break;
        }
    }
    return DetectedLanguage{tag, confidence};
}

} // namespace tarvelo::host
