/*
 * Tries the spaced em dash before the en dash and takes the first split that leaves text on both
 * sides.
 */
#include "tarvelo_text_rules/src/evolution_step_text.h"

#include "tarvelo_text_rules/src/white_space.h"

namespace tarvelo::text_rules {

TitledText splitEvolutionStepText(const QString& whole) {
    for (const QString& separator : {QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 ")}) {
        const qsizetype at = whole.indexOf(separator);
        // Zero is skipped like -1, since a separator at the very start leaves no title.
        if (at <= 0)
            continue;
        const QString title = trimWhiteSpace(whole.first(at));
        const QString text = trimWhiteSpace(whole.sliced(at + separator.size()));
        if (!title.isEmpty() && !text.isEmpty())
            return {title, text};
    }
    return {QString(), trimWhiteSpace(whole)};
}

} // namespace tarvelo::text_rules
