#include "tarvelo/src/shell/key_caps.h"

namespace tarvelo {

QStringList capsFor(const QString& display) {
    QStringList caps;
    QString part;
    for (qsizetype i = 0; i < display.size(); ++i) {
        const QChar c = display.at(i);
        // A "+" that starts a part is the key itself, not a joiner.
        if (c == u'+' && !part.isEmpty()) {
            caps << part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.isEmpty())
        caps << part;
    return caps;
}

} // namespace tarvelo
