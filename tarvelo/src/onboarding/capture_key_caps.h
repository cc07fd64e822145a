#pragma once

#include <QString>
#include <QStringList>

namespace tarvelo::onboarding {

// The capture shortcut's display ("Ctrl+Shift+K") as key caps with "+" between them:
// "Ctrl", "+", "Shift", "+", "K".
QStringList captureKeyComboParts(const QString& display);
// The same caps without the "+" joiners: "Ctrl", "Shift", "K".
QStringList captureKeyCaps(const QString& display);

} // namespace tarvelo::onboarding
