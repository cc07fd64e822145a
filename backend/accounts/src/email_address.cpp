/*
 * Turns a typed address into the one spelling used as a key, or into nothing when its shape is
 * wrong.
 */
#include "backend/accounts/src/email_address.h"

#include "tarvelo_text_rules/src/white_space.h"

#include <QString>

namespace tarvelo::backend::accounts {

std::optional<std::string> normalizedEmail(const std::string& typed) {
    const QString email = text_rules::trimWhiteSpace(QString::fromStdString(typed)).toLower();
    if (email.isEmpty() || email.size() > 254)
        return std::nullopt;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // indexOf() gives -1 without an "@" and 0 for an empty local part. In "a@b@c" the first and
    // last index are 1 and 3, so it is refused.
    if (at <= 0 || at != email.lastIndexOf(QLatin1Char('@')))
        return std::nullopt;
    const QString domain = email.sliced(at + 1);
    // An empty domain, as in "a@", fails here for want of a dot.
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) ||
        domain.endsWith(QLatin1Char('.')))
        return std::nullopt;
    // Trimming cleared only the ends; this catches white space and control characters inside the
    // address.
    for (const QChar c : email) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            text_rules::isWhiteSpace(c.unicode()))
            return std::nullopt;
    }
    return email.toStdString();
}

} // namespace tarvelo::backend::accounts
