#pragma once

#include <QString>
#include <QTime>

namespace tarvelo::settings {

// Where the time picker opens for a stored reminder time "H:M": an hour that is not a
// number from 0 to 23 opens at 20, a minute that is not one from 0 to 59 at 0.
QTime reminderPickerStart(const QString& stored);

// The time as the account stores it: "07:05".
QString reminderTimeText(QTime time);

} // namespace tarvelo::settings
