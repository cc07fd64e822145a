#pragma once

#include <QString>
#include <QStringList>

namespace tarvelo::platform {

// The scripts a learning language is written in, which is all a capture may answer.
enum class LanguageScript { latin, han };

// What Tesseract reads a learning language's pages with: that language's own model, which
// also reads the English on its pages since the two share the Latin letters. Chinese pages
// read with the Simplified Chinese model, whose Han characters cover the kanji of a Japanese
// page; kana and Hangul are scripts no learning language is written in and read as no text.
struct RecognitionLanguage {
    QString tag;            // the learning language, "en" for any tag recognition lacks
    QString tesseractModel; // "eng", "fra", "chi_sim", ...
    LanguageScript script = LanguageScript::latin;

    // The recognition of `learningLanguage` ("en", "es", "fr", "de", "it", "pt", "zh-Hans").
    static RecognitionLanguage forLearning(const QString& learningLanguage);

    bool operator==(const RecognitionLanguage&) const = default;
};

} // namespace tarvelo::platform
