#pragma once

#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>

namespace tarvelo::api {

// The in-sentence meaning shown for a capture before it is saved; the handle ties a later
// claim to it.
struct ContextPreview {
    QString sentenceMeaning;
    QString wordMeaning;
    QString previewHandle;

    static ContextPreview fromJson(const Json& object);
    Json toJson() const;
};

// The in-sentence meaning of a saved context.
struct ContextExplanation {
    QString sentenceMeaning;
    QString wordMeaning;

    static ContextExplanation fromJson(const Json& object);
    Json toJson() const;
};

// A saved sentence of a word. Spans are UTF-16 offsets of the word in the text.
struct ContextView {
    QString id;
    QString wordId;
    std::optional<QString> contextLanguage;
    QString contextText;
    std::optional<qint64> spanStart;
    std::optional<qint64> spanEnd;
    std::optional<QString> sentenceMeaning;
    std::optional<QString> wordMeaning;
    // Milliseconds since 1970.
    qint64 createdAt = 0;

    static ContextView fromJson(const Json& object);
    // Every key, null where unset.
    Json toJson() const;

    // A new view: each text given replaces its own, the rest is kept; with `clearGloss`
    // both meanings become none, whatever is given.
    ContextView copyWith(std::optional<QString> newContextText,
                         std::optional<QString> newSentenceMeaning = std::nullopt,
                         std::optional<QString> newWordMeaning = std::nullopt,
                         bool clearGloss = false) const;
};

} // namespace tarvelo::api
