/*
 * Reads the context types from the backend's JSON and writes them back under the same keys.
 * Whether a key may be absent is decided field by field, by the choice between the required and
 * the optional readers. copyWith derives a changed view and leaves the original as it was.
 */
#include "tarvelo_api/src/context.h"

namespace tarvelo::api {

using namespace json_read;

ContextPreview ContextPreview::fromJson(const Json& object) {
    // Filled by position: the order must follow the struct's declaration, since swapped strings
    // would still compile.
    return {requiredString(object, "sentenceMeaning"), requiredString(object, "wordMeaning"),
            requiredString(object, "previewHandle")};
}

Json ContextPreview::toJson() const {
    return Json{{"sentenceMeaning", toUtf8(sentenceMeaning)},
                {"wordMeaning", toUtf8(wordMeaning)},
                {"previewHandle", toUtf8(previewHandle)}};
}

ContextExplanation ContextExplanation::fromJson(const Json& object) {
    return {requiredString(object, "sentenceMeaning"), requiredString(object, "wordMeaning")};
}

Json ContextExplanation::toJson() const {
    return Json{{"sentenceMeaning", toUtf8(sentenceMeaning)}, {"wordMeaning", toUtf8(wordMeaning)}};
}

ContextView ContextView::fromJson(const Json& object) {
    ContextView view;
    view.id = requiredString(object, "id");
    view.wordId = requiredString(object, "wordId");
    view.contextLanguage = optionalString(object, "contextLanguage");
    view.contextText = requiredString(object, "contextText");
    // The two ends are read separately, so one may be set without the other.
    view.spanStart = optionalInteger(object, "spanStart");
    view.spanEnd = optionalInteger(object, "spanEnd");
    view.sentenceMeaning = optionalString(object, "sentenceMeaning");
    view.wordMeaning = optionalString(object, "wordMeaning");
    view.createdAt = requiredInteger(object, "createdAt");
    return view;
}

Json ContextView::toJson() const {
    return Json{{"id", toUtf8(id)},
                {"wordId", toUtf8(wordId)},
                {"contextLanguage", orNull(contextLanguage)},
                {"contextText", toUtf8(contextText)},
                {"spanStart", orNull(spanStart)},
                {"spanEnd", orNull(spanEnd)},
                {"sentenceMeaning", orNull(sentenceMeaning)},
                {"wordMeaning", orNull(wordMeaning)},
                {"createdAt", createdAt}};
}

ContextView ContextView::copyWith(std::optional<QString> newContextText,
                                  std::optional<QString> newSentenceMeaning,
                                  std::optional<QString> newWordMeaning, bool clearGloss) const {
    // Starting from a full copy carries over the ids, language, spans and creation time, even when
    // the text is replaced.
    ContextView copy = *this;
    if (newContextText)
        copy.contextText = std::move(*newContextText);
    // None means "keep", so an argument can replace a meaning but not remove it; removal needs
    // clearGloss.
    if (newSentenceMeaning)
        copy.sentenceMeaning = std::move(newSentenceMeaning);
    if (newWordMeaning)
        copy.wordMeaning = std::move(newWordMeaning);
    // Must come after the assignments, or a meaning given in the same call would survive.
    if (clearGloss) {
        copy.sentenceMeaning.reset();
        copy.wordMeaning.reset();
    }
    return copy;
}

} // namespace tarvelo::api
