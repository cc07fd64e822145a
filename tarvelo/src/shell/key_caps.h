#pragma once

#include <QString>
#include <QStringList>

namespace tarvelo {

// The key caps of a shortcut's display text: its parts between "+" ("Alt+E" gives "Alt",
// "E"; "Ctrl++" gives "Ctrl", "+"). An empty display gives no caps.
QStringList capsFor(const QString& display);

} // namespace tarvelo
