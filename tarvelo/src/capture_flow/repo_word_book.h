#pragma once

#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo_app_core/src/word_book/local_word_book.h"

#include <functional>
#include <optional>

namespace tarvelo {

// The signed-out Word Book over the capture repository's unclaimed local words; signed in,
// the words kept for the account `accountId` names (none: only the unclaimed ones). Does not
// own the repository, which must outlive it; the shell makes one for each Word Book surface.
// Failures of the store pass through unchanged.
class RepoWordBook : public app_core::LocalWordBook {
public:
    using AccountId = std::function<std::optional<QString>()>;

    explicit RepoWordBook(CaptureRepository& repository, AccountId accountId = {})
        : _repository(repository)
        , _accountId(std::move(accountId)) {}

    int count(const QString& folded) override;
    QList<local_store::WordRow> words(const QString& folded, int offset, int limit) override;
    int keptCount() override;
    QList<local_store::WordRow> keptWords(int offset, int limit) override;
    QList<local_store::ContextRow> contexts(const QString& wordId) override;
    void softDelete(const QString& wordId) override;
    void restore(const QString& wordId) override;

private:
    std::optional<QString> account() const;

    CaptureRepository& _repository;
    AccountId _accountId;
};

} // namespace tarvelo
