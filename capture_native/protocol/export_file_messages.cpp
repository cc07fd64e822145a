/*
 * Converts the request to save an export, and the answer to it, to channel maps and back. The
 * request is read from loose call arguments and needs both its entries, while the answer is read
 * from a map and needs only its path.
 */
#include "capture_native/protocol/export_file_messages.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"

namespace tarvelo::capture_native::protocol {

QVariantMap SaveExportFileRequest::toMap() const {
    return {{QStringLiteral("suggestedName"), suggestedName}, {QStringLiteral("bytes"), bytes}};
}

SaveExportFileRequest SaveExportFileRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    const std::optional<QString> suggestedName = args.string(QStringLiteral("suggestedName"));
    const std::optional<QByteArray> bytes = args.bytes(QStringLiteral("bytes"));
    // Tests presence, not content, so this check lets an empty name through. It must come before
    // the return, which dereferences both optionals.
    if (!suggestedName || !bytes)
        throw ChannelParseError("saveExportFile needs suggestedName + bytes");
    return {*suggestedName, *bytes};
}

QVariantMap SavedExport::toMap() const {
    return {{QStringLiteral("path"), path}, {QStringLiteral("revealed"), revealed}};
}

SavedExport SavedExport::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "SavedExport");
    // Without the flag the export counts as saved but not shown.
    return {reader.requiredText(QStringLiteral("path")),
            reader.optionalBool(QStringLiteral("revealed")).value_or(false)};
}

} // namespace tarvelo::capture_native::protocol
