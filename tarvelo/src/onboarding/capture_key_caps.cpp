#include "tarvelo/src/onboarding/capture_key_caps.h"

namespace tarvelo::onboarding {

QStringList captureKeyCaps(const QString& display) {
    // "Ctrl++" is Ctrl and the plus key: a "+" at the end is a key, not a joint.
    const bool plusKey = display == QLatin1String("+") || display.endsWith(QLatin1String("++"));
    const QString joined = plusKey ? display.chopped(1) : display;
    QStringList caps = joined.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (plusKey)
        caps << QStringLiteral("+");
    return caps;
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
