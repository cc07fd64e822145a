/*
 * Converts the request for a page of journal entries to a channel map and back.
 */
#include "capture_native/protocol/journal_page_request.h"

#include "capture_native/protocol/channel_arguments.h"

namespace tarvelo::capture_native::protocol {

QVariantMap JournalPageRequest::toMap() const {
    QVariantMap map{{QStringLiteral("afterSeq"), afterSeq}};
    // An absent limit is left out, not sent as 0, so it reads back as absent and not as a page of
    // no entries.
    if (limit)
        map.insert(QStringLiteral("limit"), *limit);
    return map;
}

JournalPageRequest JournalPageRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    return {args.integer(QStringLiteral("afterSeq")).value_or(0),
            args.integer(QStringLiteral("limit"))};
}

} // namespace tarvelo::capture_native::protocol
