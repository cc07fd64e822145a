#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// A list item's bullet reads as whatever it looks like ("+", "e", "*", "©", "°"...), but it
// is no part of the item's text. A bullet is a compact mark floating clear of the baseline,
// its middle in the lower half of the capitals' height, standing as a word of its own at the
// line's start: letters and digits sit on the baseline, dashes are flat, quote marks and
// asterisks sit high. Such a mark is dropped with the space after it.
void dropListMarker(InkLine& line);

} // namespace tarvelo::platform
