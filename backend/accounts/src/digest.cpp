/*
 * Hashes text for storage and compares two strings without stopping at the first difference.
 */
#include "backend/accounts/src/digest.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace tarvelo::backend::accounts {

std::string sha256Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // Differing bits pile up through OR, so a mismatch in the first byte costs as many steps as
    // one in the last; only unequal lengths return early.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace tarvelo::backend::accounts
