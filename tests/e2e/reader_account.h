#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvelo::e2e {

// The fake backend's reader: an e-mail account holding one word whose card has been due since
// yesterday.
inline const QString readerEmail = QStringLiteral("reader@example.com");
inline const QString readerWord = QStringLiteral("lantern");

// The account as the fake backend's seed lists it, due times counted from now.
QJsonObject readerAccount();

} // namespace tarvelo::e2e
