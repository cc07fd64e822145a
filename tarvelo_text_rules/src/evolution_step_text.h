#pragma once

#include <QString>

namespace tarvelo::text_rules {

struct TitledText {
    QString title;
    QString text;
};

// A word origin's evolution step stored as plain text: "title — text" (em or en dash with a
// space either side) when both sides are non-empty, else just the text; both sides trimmed.
TitledText splitEvolutionStepText(const QString& whole);

} // namespace tarvelo::text_rules
