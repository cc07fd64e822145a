#pragma once

#include <QString>
#include <optional>

namespace tarvelo::host {

struct DetectedLanguage {
    QString tag;       // "en", "zh-Hans", ...
    double confidence; // 0..1
};

// The dominant language of `text` and the share of the text in it; none for blank text or
// a text whose language cannot be named. Pure; safe from any thread.
std::optional<DetectedLanguage> dominantLanguage(const QString& text);

} // namespace tarvelo::host
