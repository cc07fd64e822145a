#pragma once

#include <QString>

namespace tarvelo::capture_core {

// Keyboard gibberish: one word (no white space) with four equal code units in a row or a
// walk of five or more keys along one keyboard row in one direction.
bool isLikelyGibberish(const QString& text);

// Four equal code units in a row.
bool _hasLongRepeat(const QString& text);
// Five or more keys of one row of "qwertyuiop" / "asdfghjkl" / "zxcvbnm", each one column
// on from the last in the same direction; case is ignored.
bool _isKeyboardWalk(const QString& text);

} // namespace tarvelo::capture_core
