#pragma once

#include "tarvelo_local_store/src/rows.h"

#include <QList>
#include <QString>

namespace tarvelo::app_core {

// The signed-out user's Word Book over the local store: the words saved on this computer
// and not yet handed to an account; signed in, also those the account holds. Every call is
// synchronous and runs on the UI event loop, the thread that owns the local store. A call that
// fails throws (the store's sqlite::Error, or any other std::exception); callers treat every
// exception as the operation having failed with nothing changed.
class LocalWordBook {
public:
    virtual ~LocalWordBook();

    // How many active local words hold `folded` (a query folded by foldForSearch; "" for
    // all) in their folded surface or normalized unit.
    virtual int count(const QString& folded) = 0;
    // `limit` of those words from `offset`, newest first.
    virtual QList<local_store::WordRow> words(const QString& folded, int offset, int limit) = 0;
    // The active words kept here for the signed-in account: those not yet handed to it and
    // those it holds, newest first. A book that knows no account lists only the former.
    virtual int keptCount() { return count({}); }
    virtual QList<local_store::WordRow> keptWords(int offset, int limit) {
        return words({}, offset, limit);
    }
    // The sentence contexts of one local word, newest first; none for an unknown id.
    virtual QList<local_store::ContextRow> contexts(const QString& wordId) = 0;
    // Marks the word deleted; deleting it again keeps the first deletion.
    virtual void softDelete(const QString& wordId) = 0;
    // Brings a deleted word back; an active word is left as it is.
    virtual void restore(const QString& wordId) = 0;
};

} // namespace tarvelo::app_core
