/*
 * Explains words from a lexicon opened once at registration, either on their own or as used in a
 * sentence. When the lexicon cannot be opened, the same routes are registered with a fixed 503, so
 * the rest of the backend still works. Sentence meanings come back for a preview, stored under a
 * handle, or for a saved context, where they are written to its row. Handlers share ownership of
 * the lexicon, and lookup failures are turned into error codes in one place.
 */
#include "backend/routes/src/explain_routes.h"

#include "backend/lexicon/src/lexicon.h"
#include "backend/routes/src/explanation_records.h"
#include "backend/routes/src/request_rules.h"
#include "backend/words/src/context_rows.h"
#include "backend/words/src/previews.h"
#include "tarvelo_api/src/context.h"
#include "tarvelo_text_rules/src/white_space.h"

#include <QList>
#include <QString>
#include <memory>

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpRequest;
using http::PathParams;
using lexicon::LookupStatus;

namespace {

// Only LexiconUnavailable becomes null; any other exception passes through and stops the
// registration.
std::shared_ptr<lexicon::Lexicon> openLexicon(const std::string& path) {
    try {
        return std::make_shared<lexicon::Lexicon>(path);
    } catch (const lexicon::LexiconUnavailable&) {
        return nullptr;
    }
}

std::string requiredParam(const HttpRequest& request, const char* name) {
    const auto value = request.param(name);
    if (!value)
        throw HttpError(400, "invalid_request", std::string("\"") + name + "\" is required");
    return *value;
}

// A failed lookup as the error the app tells apart.
[[noreturn]] void refuse(LookupStatus status) {
    // Statuses without a test of their own end in the 404 below, so a new LookupStatus would be
    // reported as a missing entry until it gets one here.
    if (status == LookupStatus::notAWord)
        throw HttpError(422, "not_a_word", "not a word of the language");
    if (status == LookupStatus::languageUnsupported)
        throw HttpError(422, "language_unsupported", "explanations are for English words");
    throw HttpError(404, "no_explanation", "the lexicon has no entry for this word");
}

// Blankness is tested before size. The size is counted in code points, so a character stored as a
// surrogate pair counts once.
void checkSentence(const std::string& text) {
    const QString sentence = QString::fromStdString(text);
    if (text_rules::isBlank(sentence))
        throw HttpError(400, "empty_context", "a sentence cannot be empty");
    if (static_cast<qsizetype>(sentence.toUcs4().size()) > words::kMaxContextCodePoints)
        throw HttpError(413, "context_too_large", "at most 4000 characters");
}

// Unlike the sentence routes, an unknown word or unsupported language is a normal reply here with
// its status in the body; only notAWord becomes an error.
api::Json explainAnswer(lexicon::Lexicon& lexicon, const HttpRequest& r) {
    const std::string unit = requiredParam(r, "unit");
    const std::string target = r.param("target").value_or("en");
    const std::string language = r.param("explanation_lang").value_or("en");
    const lexicon::Lookup lookup = lexicon.explain(unit, target, language);
    api::ExplainResult result;
    switch (lookup.status) {
    case LookupStatus::found:
        result.status = api::ExplainStatus::hit;
        // The entry is dereferenced only under found, the one status for which this code relies on
        // it being set.
        result.explanation = explanationRecord(*lookup.entry);
        break;
    case LookupStatus::languageUnsupported:
        result.status = api::ExplainStatus::languageUnsupported;
        break;
    case LookupStatus::unknownWord:
        result.status = api::ExplainStatus::anonMiss;
        break;
    case LookupStatus::notAWord:
        // refuse does not return, so no break is needed and result is not sent without a status.
        refuse(lookup.status);
    }
    return result.toJson();
}

} // namespace

void registerExplainRoutes(http::Router& router, BackendContext& context,
                           const std::string& lexiconPath) {
    // The lambdas below copy this pointer, which keeps the lexicon alive as long as any of them
    // exists, after this function has returned.
    const std::shared_ptr<lexicon::Lexicon> lexicon = openLexicon(lexiconPath);
    if (!lexicon) {
        const auto unavailable = [](const HttpRequest&, const PathParams&) {
            return http::errorReply(503, "lexicon_unavailable", "no lexicon is installed");
        };
        router.add("GET", "/explain", unavailable);
        router.add("POST", "/explain/context/preview", unavailable);
        router.add("POST", "/explain/context", unavailable);
        // Stops before definitionFor is assigned, so without a lexicon the context keeps whatever
        // lookup it had.
        return;
    }
    // Captures the lexicon by value because the context holds this function beyond the
    // registration. Definitions are asked for in English whatever the account's explanation
    // language.
    context.definitionFor = [lexicon](const api::Word& word) {
        const lexicon::Lookup lookup = lexicon->explain(word.surfaceUnit.toStdString(),
                                                        word.targetLanguage.toStdString(), "en");
        // Any failed lookup gives an empty string instead of an error, so one word without an
        // entry does not break off the caller's work.
        if (lookup.status != LookupStatus::found)
            return std::string();
        // Takes the first sense of the first reading. Both front() calls need a found entry to
        // hold at least one reading with at least one sense.
        return lookup.entry->readings.front().senses.front().gloss;
    };
    // The lexicon answers everyone alike: a token, when sent, is not needed.
    router.add("GET", "/explain", [lexicon](const HttpRequest& r, const PathParams&) {
        return http::jsonReply(explainAnswer(*lexicon, r));
    });
    router.add(
        "POST", "/explain/context/preview",
        [lexicon, &context](const HttpRequest& r, const PathParams&) {
            const api::Json body = bodyObject(r);
            const std::string unit = requiredText(body, "surface_unit");
            const std::string sentence = requiredText(body, "context_text");
            checkSentence(sentence);
            // The default covers an absent key only; a value that is present is used as sent.
            const std::string target = body.value("target_language", std::string("en"));
            const std::string language = body.value("explanation_lang", std::string("en"));
            const lexicon::ContextMeaning meaning =
                lexicon->meaningInSentence(unit, sentence, target, language);
            if (meaning.status != LookupStatus::found)
                refuse(meaning.status);
            // The account is optional: someone not signed in can preview too, and the preview is
            // then saved with no account.
            const std::optional<std::string> account = optionalAccount(context, r);
            // Saving comes after the lookup has succeeded, so a refused sentence leaves no preview
            // behind. The handle returned with the meanings identifies the saved pair.
            const std::string handle = context.database.transaction([&](storage::Transaction& tx) {
                return words::previews::save(
                    tx, account, {meaning.sentenceMeaning, meaning.wordMeaning}, context.now());
            });
            const api::ContextPreview preview{QString::fromStdString(meaning.sentenceMeaning),
                                              QString::fromStdString(meaning.wordMeaning),
                                              QString::fromStdString(handle)};
            return http::jsonReply(preview.toJson());
        });
    router.add("POST", "/explain/context",
               [lexicon, &context](const HttpRequest& r, const PathParams&) {
                   const std::string accountId = requireAccount(context, r);
                   const api::Json body = bodyObject(r);
                   const std::string contextId = requiredText(body, "word_context_id");
                   const std::string language = body.value("explanation_lang", std::string("en"));
                   // Finding the context by account as well as id keeps one account from
                   // explaining another's sentence, and the save below relies on this check
                   // because it passes the context id alone.
                   const auto saved = context.database.transaction([&](storage::Transaction& tx) {
                       return words::context_rows::find(tx, accountId, contextId);
                   });
                   if (!saved)
                       throw HttpError(404, "not_found", "no such context");
                   // Runs between two separate transactions, so none is held open during the
                   // lexicon's work. Word, sentence and language come from the saved row; the
                   // request chooses only the explanation language.
                   const lexicon::ContextMeaning meaning = lexicon->meaningInSentence(
                       saved->surfaceUnit, saved->text, saved->targetLanguage, language);
                   if (meaning.status != LookupStatus::found)
                       refuse(meaning.status);
                   // Reached only for a found meaning, so a failed lookup leaves the meanings
                   // already stored untouched.
                   context.database.transaction([&](storage::Transaction& tx) {
                       words::context_rows::saveMeanings(tx, contextId, meaning.sentenceMeaning,
                                                         meaning.wordMeaning);
                   });
                   const api::ContextExplanation explanation{
                       QString::fromStdString(meaning.sentenceMeaning),
                       QString::fromStdString(meaning.wordMeaning)};
                   return http::jsonReply(explanation.toJson());
               });
}

} // namespace tarvelo::backend::routes
