#include "tarvelo/src/capture_flow/repo_word_book.h"

namespace tarvelo {

int RepoWordBook::count(const QString& folded) {
    return _repository.anonymousWordCount(folded);
}

QList<local_store::WordRow> RepoWordBook::words(const QString& folded, int offset, int limit) {
    return _repository.anonymousWords(folded, offset, limit);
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
