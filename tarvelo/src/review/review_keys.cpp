/*
 * Maps a key event to one effect from the review phase and the flip state alone, acting on nothing
 * itself, so the caller carries the effect out.
 */
#include "tarvelo/src/review/review_keys.h"

#include "tarvelo/src/surface_hosts/close_keys.h"

namespace tarvelo::review {

using app_core::ReviewPhase;
using Kind = ReviewKeyEffect::Kind;

ReviewKeyEffect reviewKeyEffect(const QKeyEvent& event, ReviewPhase phase, bool flipped) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return {};
    if (isCloseKey(event))
        return {Kind::close};
    // Comes after the close test, since Ctrl+W carries a modifier that would be turned away here.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const int key = event.key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (phase == ReviewPhase::card) {
        if (enter || key == Qt::Key_Space)
            return {Kind::flip};
        // Digit key codes run in order, so Key_3 less Key_0 gives the rating with value 3.
        if (flipped && key >= Qt::Key_1 && key <= Qt::Key_4)
            return {Kind::rate, static_cast<api::Rating>(key - Qt::Key_0)};
        return {};
    }
    if (!enter)
        return {};
    switch (phase) {
    case ReviewPhase::done:
    case ReviewPhase::allCaughtUp:
    case ReviewPhase::nothingCaptured:
        return {Kind::close};
    case ReviewPhase::error:
        return {Kind::start};
    default:
        return {};
    }
}

} // namespace tarvelo::review
