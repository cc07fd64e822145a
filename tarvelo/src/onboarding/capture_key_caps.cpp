#include "tarvelo/src/onboarding/capture_key_caps.h"

namespace tarvelo::onboarding {

QStringList captureKeyCaps(const QString& display) {
    return display.split(QLatin1Char('+'), Qt::SkipEmptyParts);
}

QStringList captureKeyComboParts(const QString& display) {
    QStringList parts;
    for (const QString& cap : captureKeyCaps(display)) {
        if (!parts.isEmpty())
            parts << QStringLiteral("+");
        parts << cap;
    }
    return parts;
}

} // namespace tarvelo::onboarding
