#pragma once

#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tarvelo::capture_native::protocol {

// The arguments of "journalEntries": the entries after `afterSeq`, at most `limit` of them.
struct JournalPageRequest {
    qint64 afterSeq = 0;
    // The host's page size when absent.
    std::optional<qint64> limit;
    bool operator==(const JournalPageRequest&) const = default;

    QVariantMap toMap() const;
    // Never fails: a missing or mistyped afterSeq reads as 0, a limit as absent.
    static JournalPageRequest fromArguments(const QVariant& arguments);
};

} // namespace tarvelo::capture_native::protocol
