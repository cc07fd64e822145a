/*
 * Answers the Word Book by forwarding to the capture repository; keptCount and keptWords alone
 * choose between an account's kept words and the unclaimed ones. They ask for the account anew on
 * each call, so a sign-in or sign-out takes effect at the next one.
 */
#include "tarvelo/src/capture_flow/repo_word_book.h"

namespace tarvelo {

int RepoWordBook::count(const QString& folded) {
    return _repository.anonymousWordCount(folded);
}

QList<local_store::WordRow> RepoWordBook::words(const QString& folded, int offset, int limit) {
    return _repository.anonymousWords(folded, offset, limit);
}

std::optional<QString> RepoWordBook::account() const {
    // An empty std::function throws when called, so a missing callback is answered as no account.
    return _accountId ? _accountId() : std::nullopt;
}

int RepoWordBook::keptCount() {
    const std::optional<QString> id = account();
    return id ? _repository.wordsKeptForCount(*id) : count({});
}

QList<local_store::WordRow> RepoWordBook::keptWords(int offset, int limit) {
    const std::optional<QString> id = account();
    return id ? _repository.wordsKeptFor(*id, offset, limit) : words({}, offset, limit);
}

QList<local_store::ContextRow> RepoWordBook::contexts(const QString& wordId) {
    return _repository.contextsFor(wordId);
}

void RepoWordBook::softDelete(const QString& wordId) {
    _repository.softDelete(wordId);
}

void RepoWordBook::restore(const QString& wordId) {
    _repository.restore(wordId);
}

} // namespace tarvelo
