#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tarvelo::capture_native::protocol {

// The arguments of "saveExportFile": the name to propose and the file's bytes.
struct SaveExportFileRequest {
    QString suggestedName;
    QByteArray bytes;
    bool operator==(const SaveExportFileRequest&) const = default;

    QVariantMap toMap() const;
    // Throws ChannelParseError without a text suggestedName and bytes.
    static SaveExportFileRequest fromArguments(const QVariant& arguments);
};

// The answer of "saveExportFile" when a file was written: where, and whether the file
// manager (or the file's folder) actually opened on it.
struct SavedExport {
    QString path;
    bool revealed = false;
    bool operator==(const SavedExport&) const = default;

    QVariantMap toMap() const;
    // Requires a text path; revealed is false when absent. Throws ChannelParseError.
    static SavedExport fromMap(const QVariantMap& map);
};

} // namespace tarvelo::capture_native::protocol
