#pragma once

#include <QString>

namespace tarvelo::capture_native {

// The host's word that a capture was saved to its journal (read from its SavedCapture).
class SavedRef {
public:
    explicit SavedRef(QString clientRowId)
        : _clientRowId(std::move(clientRowId)) {}

    const QString& clientRowId() const { return _clientRowId; }

private:
    QString _clientRowId;
};

} // namespace tarvelo::capture_native
