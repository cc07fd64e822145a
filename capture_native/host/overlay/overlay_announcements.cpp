/*
 * Turns the state held by an answer slot into the sentence to be spoken for it. Both functions
 * test the variant's alternatives one after another and return at the first match, so Hidden and
 * Idle, which have no branch, fall through to the empty string.
 */
#include "capture_native/host/overlay/overlay_announcements.h"

namespace tarvelo::host {

QString explanationAnnouncement(const ExplanationSlotState& state) {
    using namespace explanation_slot;
    if (std::holds_alternative<LangUnsupported>(state))
        return QStringLiteral("Meaning not available for this language yet. You can still save, "
                              "review, and export this word.");
    if (std::holds_alternative<Loading>(state))
        return QStringLiteral("Filling in the meaning…");
    // Has to come before the plain Failed branch, which would otherwise answer for this case too.
    // A problem of "No backend." is spoken as "No backend. Retry available."
    if (const auto* failed = std::get_if<Failed>(&state); failed && !failed->problem.isEmpty())
        return failed->problem + QStringLiteral(" Retry available.");
    if (std::holds_alternative<Failed>(state))
        return QStringLiteral(
            "Couldn’t load the meaning here — it’ll be in your Word Book. Retry available.");
    if (std::holds_alternative<NotAWord>(state))
        return QStringLiteral(
            "This doesn’t look like a word — nothing to explain. You can still save it.");
    // The spoken text follows headline(), so a summary is preferred to the meaning here too.
    if (const auto* ready = std::get_if<Ready>(&state))
        return QStringLiteral("Meaning. ") + ready->explanation.headline();
    return {};
}

QString contextPreviewAnnouncement(const ContextPreviewSlot& slot) {
    using namespace context_preview;
    if (std::holds_alternative<Loading>(slot))
        return QStringLiteral("Explaining in this sentence…");
    if (std::holds_alternative<Failed>(slot))
        return QStringLiteral(
            "Couldn’t explain this word in the sentence — you can still save it.");
    if (const auto* ready = std::get_if<Ready>(&slot))
        return QStringLiteral("In this sentence. ") + ready->sentence +
               QStringLiteral(". What it means here. ") + ready->word;
    return {};
}

} // namespace tarvelo::host
