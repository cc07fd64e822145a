#pragma once

#include <QString>
#include <QVariantMap>

namespace tarvelo::capture_native {

// The host's word that a capture was saved to its journal.
class SavedRef {
public:
    explicit SavedRef(QString clientRowId)
        : _clientRowId(std::move(clientRowId)) {}
    // Requires a text `clientRowId` and a number `seq` (checked, not kept); throws
    // ChannelParseError otherwise. Other keys are ignored.
    static SavedRef fromMap(const QVariantMap& map);

    const QString& clientRowId() const { return _clientRowId; }

private:
    QString _clientRowId;
};

} // namespace tarvelo::capture_native
