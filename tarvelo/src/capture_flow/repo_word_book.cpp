#include "tarvelo/src/capture_flow/repo_word_book.h"

namespace tarvelo {

QList<local_store::WordRow> RepoWordBook::words() {
    return _repository.anonymousWords();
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
