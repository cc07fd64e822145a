#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tarvelo::capture_native::protocol {

// The arguments of "setLearningLanguage": the language tag the learner learns ("en", "fr",
// "zh-Hans"), which the host's recognition follows from the next capture on.
struct LearningLanguageRequest {
    QString language;
    bool operator==(const LearningLanguageRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError when the arguments hold no language.
    static LearningLanguageRequest fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
