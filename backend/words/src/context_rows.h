#pragma once

#include "backend/storage/src/database.h"
#include "tarvelo_api/src/context.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::backend::words {

// A saved sentence is at most this many code points: the app keeps a long sentence whole.
inline constexpr qsizetype kMaxContextCodePoints = 4000;

// One saved context with what an in-sentence explanation needs of its word.
struct SavedContext {
    std::string id;
    std::string wordId;
    std::string text;
    std::string surfaceUnit;
    std::string targetLanguage;
    std::optional<std::string> contextLanguage;
};

// Contexts as rows, inside the caller's transaction; only the account's own are found.
namespace context_rows {

// The word's contexts, newest first.
std::vector<api::ContextView> list(storage::Transaction& tx, const std::string& accountId,
                                   const std::string& wordId);
std::optional<SavedContext> find(storage::Transaction& tx, const std::string& accountId,
                                 const std::string& contextId);

struct NewContext {
    std::string text;
    std::optional<std::string> contextLanguage;
    std::optional<std::int64_t> spanStart;
    std::optional<std::int64_t> spanEnd;
    std::optional<std::string> sentenceMeaning;
    std::optional<std::string> wordMeaning;
};
// The new context's id.
std::string add(storage::Transaction& tx, const std::string& accountId, const std::string& wordId,
                const NewContext& context, std::int64_t now);
bool hasText(storage::Transaction& tx, const std::string& wordId, const std::string& text);

// A new text drops the meanings of the old one; the word's span is found again in it (the
// first match ignoring case), none when the word no longer occurs. False when not found.
bool editText(storage::Transaction& tx, const std::string& accountId, const std::string& contextId,
              const std::string& text);
bool remove(storage::Transaction& tx, const std::string& accountId, const std::string& contextId);
// Keeps an in-sentence explanation with its context.
void saveMeanings(storage::Transaction& tx, const std::string& contextId,
                  const std::string& sentenceMeaning, const std::string& wordMeaning);

} // namespace context_rows
} // namespace tarvelo::backend::words
