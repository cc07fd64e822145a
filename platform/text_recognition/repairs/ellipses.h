#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// Tesseract reads an ellipsis as three full stops. Most proportional faces draw the two alike,
// so the page decides: where its lines show typographic marks (curly quotes, en or em dashes),
// it was typeset, and three full stops set close, as a proportional face sets them, are "…".
// Full stops set a monospace cell apart (code, "...") stay as read, as they do on pages of
// plain marks.
void restoreEllipses(InkLines& lines);

} // namespace tarvelo::platform
