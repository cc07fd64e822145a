/*
 * Builds a card due at once, with other fields at their defaults.
 */
#include "backend/scheduling/src/card.h"

namespace tarvelo::scheduling {

Card newCard(TimeMs now) {
    Card card;
    card.dueAt = now;
    return card;
}

} // namespace tarvelo::scheduling
